// main.cpp — the installer program's entry: everything happens in InstallerMainEntry.
#include "installer/ZIM_InstallerStart.h"

int main(int argc, char** argv)
{
    return InstallerMainEntry(argc, argv);
}
