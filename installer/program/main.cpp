// main.cpp — the installer program's entry: --help is answered here, everything else happens
// in InstallerMainEntry.
#include <cstdio>
#include <cstring>

#include "installer/ZIM_InstallerStart.h"

namespace {

const char* const kHelp =
    "usage: Installer ARGUMENT\n"
    "       Installer --help\n"
    "\n"
    "Installer installs the product's components into the host's folders. Started with one\n"
    "argument (any), it asks for administrator rights and starts itself again with them as\n"
    "Installer -root1 -root2, which runs the wizard (language, licence, product, components,\n"
    "destination) and copies the chosen components, putting back everything a failed or\n"
    "cancelled install changed. Its description is :Instdata:Installer.inm beside Installer.app.\n"
    "\n"
    "Environment: the folders a description names by placeholder come from\n"
    "  QM_APPS_DIR     %SysApplication% (without it /opt)\n"
    "  QM_PREFS_DIR    %SysUserPreferences% (without it $XDG_CONFIG_HOME, else ~/.config)\n"
    "  QM_TEMP_DIR     %SysTemporary% (without it Quillmoor-<uid> in $TMPDIR, else in /tmp)\n"
    "  QM_ROOT_VOLUME  the root volume's name in colon paths (Root without it)\n"
    "\n"
    "Exit status: 0 when the installer ends.\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    return InstallerMainEntry(argc, argv);
}
