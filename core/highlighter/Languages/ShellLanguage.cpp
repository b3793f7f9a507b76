/*
 * The Bash constructor runs first, so only the name and aliases change here.
 */
#include "core/highlighter/Languages/ShellLanguage.h"

ShellLanguage::ShellLanguage() {
    name = "Shell";
    aliases = QStringList{"sh", "shell", "zsh", "ksh", "dash"};
}
