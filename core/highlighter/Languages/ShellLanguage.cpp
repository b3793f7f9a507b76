#include "core/highlighter/Languages/ShellLanguage.h"

#include "core/highlighter/CommonModes.h"

// Plain data: the order of the classes and of the modes decides what wins where matches meet,
// so both stay exactly as listed, words listed twice included.
ShellLanguage::ShellLanguage() {
    name = "Shell";
    aliases = QStringList{"sh", "shell", "zsh", "ksh", "dash"};
    caseInsensitive = false;
    keywords = Keywords{
        {"keyword",
         {
             "if", "then", "else", "elif", "fi", "case", "esac", "for", "select", "while", "until", "do",
             "done", "in", "function", "time", "declare", "typeset", "local", "export", "readonly", "unset",
             "break", "continue", "return", "exit", "shift", "eval", "exec", "source", ".", "trap", "wait",
             "jobs", "bg", "fg", "disown", "suspend", "alias", "unalias", "set", "unset", "shopt", "enable",
             "command", "builtin", "caller", "true", "false", "test", "[", "[[", "{", "}", "((", "))", "[[",
             "]]",
         }},
        {"literal",
         {
             "true", "false",
         }},
        {"built_in",
         {
             "cat", "cp", "mv", "rm", "rmdir", "mkdir", "touch", "ln", "chmod", "chown", "chgrp", "ls",
             "pwd", "cd", "pushd", "popd", "dirs", "find", "locate", "which", "whereis", "file", "stat",
             "du", "df", "mount", "umount", "dd", "tar", "gzip", "gunzip", "bzip2", "bunzip2", "zip",
             "unzip", "compress", "uncompress", "rsync", "scp", "sftp", "echo", "printf", "read", "cat",
             "head", "tail", "less", "more", "grep", "egrep", "fgrep", "sed", "awk", "cut", "paste", "join",
             "sort", "uniq", "wc", "tr", "expand", "unexpand", "fold", "fmt", "nl", "pr", "tee", "split",
             "csplit", "diff", "patch", "cmp", "comm", "column", "iconv", "dos2unix", "unix2dos", "ps",
             "top", "htop", "kill", "killall", "pkill", "pgrep", "pidof", "nice", "renice", "nohup",
             "screen", "tmux", "at", "batch", "cron", "crontab", "sleep", "timeout", "watch", "xargs",
             "uname", "hostname", "uptime", "who", "whoami", "id", "groups", "users", "last", "lastlog", "w",
             "finger", "date", "cal", "time", "timedatectl", "localectl", "hostnamectl", "ping",
             "traceroute", "netstat", "ss", "ip", "ifconfig", "route", "arp", "dig", "nslookup", "host",
             "wget", "curl", "nc", "netcat", "telnet", "ftp", "ssh", "scp", "rsync", "nmap", "tcpdump",
             "useradd", "usermod", "userdel", "groupadd", "groupmod", "groupdel", "passwd", "chpasswd", "su",
             "sudo", "visudo", "apt", "apt-get", "aptitude", "dpkg", "yum", "dnf", "rpm", "zypper", "pacman",
             "brew", "snap", "flatpak", "systemctl", "service", "journalctl", "dmesg", "shutdown", "reboot",
             "poweroff", "halt", "init", "telinit", "alias", "bg", "bind", "builtin", "caller", "cd",
             "command", "compgen", "complete", "compopt", "continue", "declare", "dirs", "disown", "echo",
             "enable", "eval", "exec", "exit", "export", "false", "fc", "fg", "getopts", "hash", "help",
             "history", "jobs", "kill", "let", "local", "logout", "mapfile", "popd", "printf", "pushd",
             "pwd", "read", "readarray", "readonly", "return", "set", "shift", "shopt", "source", "suspend",
             "test", "times", "trap", "true", "type", "typeset", "ulimit", "umask", "unalias", "unset",
             "wait", "basename", "dirname", "expr", "bc", "dc", "seq", "yes", "tty", "stty", "clear",
             "reset", "script", "rev", "factor", "env", "printenv", "getopt", "getopts", "mktemp", "mkfifo",
             "tput", "tar", "cpio", "zip", "unzip", "gzip", "gunzip", "bzip2", "bunzip2", "xz", "unxz", "7z",
             "rar", "unrar", "fdisk", "parted", "mkfs", "fsck", "tune2fs", "resize2fs", "blkid", "lsblk",
             "hdparm", "smartctl", "PATH", "HOME", "USER", "SHELL", "PWD", "OLDPWD", "TMPDIR", "LANG",
             "LC_ALL", "TERM", "EDITOR", "VISUAL", "PAGER", "PS1", "PS2", "PS3", "PS4", "IFS", "RANDOM",
             "SECONDS", "LINENO", "BASHPID", "BASH_VERSION", "HOSTNAME", "UID", "EUID", "GROUPS", "PPID",
             "SHLVL", "BASH_SUBSHELL", "$@", "$*", "$#", "$$", "$!", "$?", "$-", "$_", "$0", "-e", "-f",
             "-d", "-L", "-h", "-b", "-c", "-p", "-S", "-t", "-r", "-w", "-x", "-s", "-u", "-g", "-k", "-O",
             "-G", "-N", "-nt", "-ot", "-ef", "-z", "-n", "=", "!=", "==", "-eq", "-ne", "-lt", "-le", "-gt",
             "-ge", "&&", "||", "!",
         }},
    };
    contains = {
        Mode("comment", R"re(^#!)re", "\n"),
        Mode("comment", R"re(#)re", "\n"),
        Mode("string", R"re(<<-?\s*(['"]?)([a-zA-Z_][a-zA-Z0-9_]*)\1)re", R"re(^\2$)re"),
        Mode("meta", R"re(\$[a-zA-Z_][a-zA-Z0-9_]*)re"),
        Mode("meta", R"re(\$\{[^}]+\})re"),
        Mode("meta", R"re(\$\([^)]+\))re"),
        Mode("meta", R"re(\$\(\([^)]+\)\))re"),
        Mode("meta", R"re(\$[0-9@*#?$!_-])re"),
        Mode("string", R"re(`)re", R"re(`)re"),
        Mode("string", R"re(")re", R"re(")re"),
        CommonModes::stringSingle(),
        Mode("string", R"re(\$')re", R"re(')re"),
        Mode("function", R"re(^\s*([a-zA-Z_][a-zA-Z0-9_]*)\s*\(\s*\))re"),
        Mode("function", R"re(\bfunction\s+([a-zA-Z_][a-zA-Z0-9_]*))re"),
        Mode("number", R"re(\b0[xX][0-9a-fA-F]+\b)re"),
        Mode("number", R"re(\b0[0-7]+\b)re"),
        Mode("number", R"re(\b[0-9]+\b)re"),
        Mode("keyword", R"re([0-9]*(?:>>|>|<<|<|&>|&>>|<&|>&|<>))re"),
        Mode("keyword", R"re(\|\|?|&&?|;|&)re"),
    };
}
