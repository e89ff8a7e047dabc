// main.cpp — the installer program's entry: every start, whatever its arguments, goes through
// InstallerMainEntry.
#include "installer/ZIM_InstallerStart.h"

int main(int argc, char** argv)
{
    return InstallerMainEntry(argc, argv);
}
