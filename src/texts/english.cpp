// The English of every Chinese text of the program, keyed by the Chinese
// text exactly as the sources write it. Pieces of composed texts carry their
// own spaces, so that they join as the Chinese pieces do.
#include <string>
#include <unordered_map>

#include "texts/language.h"
#include "texts/say.h"

namespace crispen {
namespace texts {

const std::vector<CatalogEntry>& englishCatalog() {
  static const std::vector<CatalogEntry> entries{
      {"，", ", "},
      {"看起来像 ", "Looks like "},
      {"分辨率示意图", nullptr},
      {"关闭方法", "How to Turn Off SIP"},
      {"重启电脑进恢复模式(或者启动时按commond+R键进) \n\n 打开终端 输入 sudo csrutil disable \n\n "
       "输入管理员密码(密码不可见)后回车\n\n 看到 System Integrity Protection status: disabled "
       "表示关闭SIP成功",
       "Restart your Mac in Recovery mode (hold Command-R while it starts up) \n\n Open Terminal "
       "and enter sudo csrutil disable \n\n Enter your administrator password (it is not shown) "
       "and press Return\n\n When you see System Integrity Protection status: disabled, SIP is "
       "off"},
      {"输入分辨率", "Resolution"},
      {"\n使用 crispenctl --help 查看用法\n", "\nSee crispenctl --help for usage\n"},
      {"请给出命令", "No command given"},
      {"未知的命令：", "Unknown command: "},
      {"未知的选项：", "Unknown option: "},
      {"这个命令没有此选项：", "This command has no such option: "},
      {"选项缺少值：", "Option needs a value: "},
      {"选项不带值：", "Option takes no value: "},
      {"--lang 只能是 zh 或 en：", "--lang takes zh or en: "},
      {"多余的参数：", "Unexpected argument: "},
      {"--display 只能给出一次", "--display may be given only once"},
      {"请用 --display 选择显示器", "Choose a display with --display"},
      {"请用 --mode 或 --looks-like 添加至少一个分辨率",
       "Add at least one resolution with --mode or --looks-like"},
      {"：", ": "},
      {"没有与“", "No display matches \""},
      {"”匹配的显示器。现有的显示器：\n", "\". The displays are:\n"},
      {"”匹配多台显示器，请用序号选择：\n",
       "\" matches more than one display; choose one by its number:\n"},
      {"（没有显示器）\n", "(no displays)\n"},
      {"\n如仍要安装，请加上 --force", "\nTo install it anyway, add --force"},
      {"警告：", "Warning: "},
      {"警告：未能整理安装记录 ", "Warning: could not settle the install record "},
      {"，下次运行时再试\n", "; will try again next time\n"},
      {"警告：安装记录文件 ", "Warning: the install record "},
      {" 已损坏，无法判断配置文件是否为本程序安装\n",
       " is damaged, so Crispen cannot tell whether it installed the override files\n"},
      {"将以管理员权限把配置文件安装到\n",
       "The override file will be installed, with administrator rights, at\n"},
      {"\n重启计算机后生效，是否继续？", "\nIt takes effect after you restart your Mac. Continue?"},
      {"已取消，未做任何改动", "Cancelled. Nothing was changed"},
      {"标准输入不是终端，无法询问是否继续；确认无误后请加上 --yes 重试，未做任何改动",
       "Standard input is not a terminal, so crispenctl cannot ask whether to continue; if "
       "everything is right, try again with --yes. Nothing was changed"},
      {"将安装的配置文件：", "Override file to install: "},
      {"将以管理员权限运行的脚本：", "Script to run with administrator rights: "},
      {"（其中 ", "(where "},
      {" 代表安装时新建的私有文件夹）", " stands for the private folder made for the install)"},
      {"（演习：未做任何改动）", "(dry run: nothing was changed)"},
      {"已安装：", "Installed: "},
      {"osascript 退出状态 ", "osascript exit status "},
      {"Apple 芯片", "Apple silicon"},
      {"内建", "built-in"},
      {"外接", "external"},
      {"原生分辨率未知", "native resolution unknown"},
      {"配置文件：", "Override: "},
      {"（", " ("},
      {"）", ")"},
      {"未安装", "not installed"},
      {"与安装记录一致", "matches the install record"},
      {"安装后已被修改", "changed since the install"},
      {"没有安装记录", "not recorded"},
      {"无法读取", "unreadable"},
      {"主机名：", "Computer name: "},
      {"系统版本：", "macOS version: "},
      {"架构：", "Architecture: "},
      {"未知", "unknown"},
      {"SIP：", "SIP: "},
      {"DisplayResolution：", "DisplayResolution: "},
      {"配置文件目录：", "Overrides folder: "},
      {"需要关闭 SIP：", "SIP must be off: "},
      {"需要开启 DisplayResolution：", "DisplayResolution must be on: "},
      {"需要重新挂载系统卷：", "System volume must be remounted: "},
      {"是", "yes"},
      {"否", "no"},
      {"没有安装记录\n", "No installs recorded\n"},
      {"安装的文件：", "Installed file: "},
      {"SHA-256：", "SHA-256: "},
      {"安装前的文件：", "File before the install: "},
      {"（安装前没有文件）", "(no file before the install)"},
      {"安装文件的副本：", "Copy of the installed file: "},
      {"（等待确认）", "(waiting to be confirmed)"},
      {"安装记录文件 ", "The install record "},
      {" 已损坏，无法读取。该文件会保持原样，请手动检查",
       " is damaged and cannot be read. It is left as it is; please check it yourself"},
      {"另有 ", ""},
      {" 个模式", " more modes"},
      {"（在用）", " (in use)"},
      {"在用的模式：看起来像 ", "The mode in use looks like "},
      {"重启生效", "Restart"},
      {"没有显示器", "No display"},
      {"选择常用分辨率…", "Choose a common resolution…"},
      {"（超出本机芯片上限）", " (past this Mac's chip limit)"},
      {"请输入完整的分辨率", "Enter both the width and the height"},
      {"输入了错误的分辨率\n 请检查后重试",
       "The resolution is not valid\n Please check it and try again"},
      {" 已存在", " is already in the list"},
      {"不存在列表内", "not in the list"},
      {"|              请输入转换后的分辨率             | \n",
       "|     Resolutions to turn on     | \n"},
      {"            @： ", "            @: "},
      {"结束,如果添加完毕，你现在可以进行下一步了✌️",
       "Done. When you have added them all, you can go on to the next step✌️"},
      {"） \n", ") \n"},
      {"已关闭", "Disabled"},
      {"未关闭", "Enabled"},
      {"已开启，无需关闭", "Enabled (can stay on)"},
      {"未开启，本机无需开启", "Off (not needed on this Mac)"},
      {"已开启", "On"},
      {"未开启", "Off"},
      {"错误提示", "Error"},
      {"好的", "OK"},
      {"用法：crispenctl [--lang zh|en] <命令> [选项]\n\n命令：\n  displays   "
       "列出所有显示器及其当前安装的配置文件\n  status     显示本机信息、SIP、DisplayResolution "
       "和安装方式\n  install    为一台显示器开启 HiDPI（安装配置文件）\n  restore    "
       "撤销对一台显示器的最后一次安装\n  reinstall  "
       "把一台显示器上次安装的配置文件原样放回（文件不见了或被改动时）\n  backups    "
       "列出安装记录\n  enable-display-resolution\n             "
       "以管理员权限打开 DisplayResolution（安装因它未开启而被拒绝时）\n\n选项：\n  --help     "
       "显示帮助（放在命令后显示该命令的帮助）\n  --version  "
       "显示版本\n  --lang     zh 或 en：输出的语言（放在命令前）\n\n退出状态：0 完成，1 失败，2 "
       "用法错误，3 已取消，4 已拒绝（未做任何改动）\n",
       "Usage: crispenctl [--lang zh|en] <command> [options]\n\nCommands:\n  displays   list every "
       "display and the override file installed for it\n  status     show this Mac, SIP, "
       "DisplayResolution and how installs are done\n  install    turn on HiDPI for a display "
       "(install an override file)\n  restore    undo the last install for a display\n  reinstall  "
       "put back the override file last installed for a display, as it was (when it is gone or "
       "changed)\n  backups    list the install record\n  enable-display-resolution\n             "
       "turn DisplayResolution on with administrator rights (when an install was refused "
       "for it)\n\nOptions:\n  --help     show help (after "
       "a command: that command's help)\n  --version  show the version\n  --lang     zh or en: the "
       "language of the output (before the command)\n\nExit status: 0 done, 1 failed, 2 usage "
       "error, 3 cancelled, 4 refused (nothing changed)\n"},
      {"用法：crispenctl enable-display-resolution [--yes] [--verbose]\n\n"
       "以管理员权限打开窗口服务器的 DisplayResolutionEnabled，与窗口里的按钮相同；\n"
       "本机安装需要它而它未开启时，安装会被拒绝。\n\n"
       "  --yes                  不再询问，直接打开\n"
       "  --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl enable-display-resolution [--yes] [--verbose]\n\n"
       "Turns the window server's DisplayResolutionEnabled on with administrator rights, as\n"
       "the window's button does; where this Mac's install needs it and it is off, the\n"
       "install is refused.\n\n"
       "  --yes                  do not ask, turn it on\n"
       "  --verbose              write diagnostic lines to standard error\n"},
      {"将以管理员权限打开 DisplayResolutionEnabled",
       "DisplayResolutionEnabled will be turned on with administrator rights"},
      {"DisplayResolution 已开启", "DisplayResolution is on"},
      {"用法：crispenctl displays "
       "[--json]\n\n按显示器列表的顺序列出每台显示器：序号、名称、厂商ID:"
       "产品ID（十六进制）、\n原生分辨率、是否内建、Intel 或 Apple "
       "芯片，以及现在为它安装的配置文件\n（与安装记录一致、已被修改、没有记录或未安装）。\n\n  "
       "--json     以 JSON 输出\n",
       "Usage: crispenctl displays [--json]\n\nLists every display in the order of the display "
       "list: its number, name,\nvendor ID:product ID (hexadecimal), native resolution, built-in "
       "or not,\nIntel or Apple silicon, and the override file installed for it now\n(matches the "
       "install record, changed, not recorded or not installed).\n\n  --json     output JSON\n"},
      {"用法：crispenctl status [--json]\n\n显示主机名、系统版本、架构、SIP 和 "
       "DisplayResolutionEnabled 的状态，\n以及本机的安装方式（配置文件目录、是否需要关闭 "
       "SIP、是否需要开启 DisplayResolution）。\n\n  --json     以 JSON 输出\n",
       "Usage: crispenctl status [--json]\n\nShows the computer name, macOS version, architecture, "
       "the state of SIP and\nDisplayResolutionEnabled, and how this Mac installs (the overrides "
       "folder,\nwhether SIP must be off, whether DisplayResolution must be on).\n\n  --json     "
       "output JSON\n"},
      {"用法：crispenctl restore --display <显示器> [--yes] "
       "[--verbose]"
       "\n\n撤销对选中显示器的最后一次安装：放回安装前备份的文件，或在安装前没有文件时删除配置文件"
       "。\n\n  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n  --yes      "
       "            不再询问，直接恢复\n  --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl restore --display <display> [--yes] [--verbose]\n\nUndoes the last "
       "install for the chosen display: puts back the file backed up\nbefore it, or deletes the "
       "override file when there was none before.\n\n  --display <display>    number, vendor "
       "ID:product ID (hexadecimal) or part of the name\n  --yes                  restore without "
       "asking\n  --verbose              write diagnostics to standard error\n"},
      {"用法：crispenctl backups "
       "[--json]\n\n列出安装记录（最早的在前）：时间、显示器、安装的文件及其 "
       "SHA-256、安装前备份的文件。\n\n  --json     以 JSON 输出\n",
       "Usage: crispenctl backups [--json]\n\nLists the install record, oldest first: the time, "
       "the display, the installed\nfile and its SHA-256, and the file backed up before the "
       "install.\n\n  --json     output JSON\n"},
      {"Crispen — HiDPI 开启工具", "Crispen — HiDPI for Your Display"},
      {"为外接显示器开启 HiDPI 缩放模式", "HiDPI modes for external displays"},
      {"本机信息", "This Mac"},
      {"主机名", "Computer name"},
      {"系统版本", "macOS version"},
      {"系统状态", "System status"},
      {"检测中…", "Checking…"},
      {"如何关闭SIP", "How to Turn Off SIP"},
      {"开启DisplayResolution", "Turn On DisplayResolution"},
      {"目标分辨率", "Resolutions"},
      {"显示器", "Display"},
      {"宽度（像素）", "Width (pixels)"},
      {"高度（像素）", "Height (pixels)"},
      {"添加分辨率", "Add"},
      {"删除分辨率", "Remove"},
      {"清空", "Clear"},
      {"开启HiDPI", "Turn On HiDPI"},
      {"恢复", "Restore"},
      {"撤销上一次安装，放回原来的配置文件",
       "Undo the last install and put the original override file back"},
      {"黑屏怎么办", "Display Stays Black?"},
      {"配置文件会安装到 /System/Library/Displays/Contents/Resources/Overrides，重启后生效。",
       "The file goes into /System/Library/Displays/Contents/Resources/Overrides and "
       "takes effect after a restart."},
      {"使用步骤：\n\n1. 确认 SIP 已关闭、DisplayResolution 已开启（左侧状态为绿色）。\n2. "
       "输入想要的宽度和高度（例如 1920 和 1080），点击“添加分辨率”，可添加多个。\n3. "
       "点击“开启HiDPI”，按提示输入管理员密码。\n4. 重启电脑后，在显示器设置中选择新的 HiDPI "
       "分辨率。",
       "How to use:\n\n1. Make sure SIP is off and DisplayResolution is on (green on the "
       "left).\n2. Enter the width and height you want (for example 1920 and 1080) and click "
       "\"Add\". Add as many as you like.\n3. Click \"Turn On HiDPI\" and enter your administrator "
       "password when asked.\n4. Restart your Mac, then choose the new HiDPI resolution in "
       "Displays settings."},
      {"用法：crispenctl reinstall --display <显示器> [--yes] "
       "[--verbose]\n\n安装过的配置文件不见了或被改动时，把安装记录里保存的那一份原样放回（先核对 "
       "SHA-256），\n与新安装一样备份、记录并以管理员权限安装。\n\n  --display <显示器>     "
       "序号、厂商ID:产品ID（十六进制）或名称的一部分\n  --yes                  "
       "不再询问，直接安装\n  --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl reinstall --display <display> [--yes] [--verbose]\n\nWhen the installed "
       "override file is gone or has been changed, puts back the copy kept\nin the install record, "
       "exactly (its SHA-256 checked first), backed up, recorded and\ninstalled with administrator "
       "rights like a new install.\n\n  --display <display>    number, vendor ID:product ID "
       "(hexadecimal) or part of the name\n  --yes                  install without asking\n  "
       "--verbose              write diagnostics to standard error\n"},
      {"重新安装", "Reinstall"},
      {"重启后：", "After the restart: "},
      {"没有安装记录，也未在用 HiDPI", "nothing recorded and no HiDPI mode in use"},
      {"把上一次安装的配置文件原样放回",
       "Put back the override file exactly as it was last installed"},
      {"保持此模式", "Keep this mode"},
      {"唤醒或重新连接后自动恢复此模式",
       "Put this mode back by itself after sleep or a reconnection"},
      {"已开启：唤醒或重新连接后自动恢复保留的显示模式",
       "On: the kept display mode is put back after sleep or a reconnection"},
      {"已关闭：不会自动恢复显示模式", "Off: display modes are not put back"},
      {"已开启，但后台程序未在运行（下次登录时启动）",
       "On, but the background agent is not running (it starts at the next login)"},
      {"后台程序在运行，但它的属性列表不见了：",
       "The background agent is running, but its property list is gone: "},
      {"后台程序的属性列表不是本程序写的那一份：",
       "The background agent's property list is not the one Crispen writes: "},
      {"无法判断后台程序是否在运行（launchctl 无法运行）",
       "Cannot tell whether the background agent is running (launchctl cannot be run)"},
      {"已关闭：不再自动恢复显示模式", "Off: display modes are no longer put back"},
      {"未能开启“保持此模式”：", "Could not turn on “Keep this mode”: "},
      {"未能关闭“保持此模式”：", "Could not turn off “Keep this mode”: "},
      {"无法创建文件夹 ", "Cannot create the folder "},
      {"无法写入 ", "Cannot write "},
      {"无法删除 ", "Cannot remove "},
      {"launchctl bootstrap 失败，退出状态 ", "launchctl bootstrap failed with status "},
      {"launchctl bootout 失败，退出状态 ", "launchctl bootout failed with status "},
      {"无法运行 launchctl", "Cannot run launchctl"},
      {"保留的显示模式记录已损坏，没有可恢复的模式：",
       "The record of kept display modes is damaged, so no mode is put back: "},
      {"无法读取保留的显示模式记录：", "Cannot read the record of kept display modes: "},
      {"损坏的记录已原样另存为 ", "The damaged record was set aside unchanged as "},
      {"未能记下保留的显示模式：", "Could not record the kept display mode: "},
      {"中文", nullptr},
      // The display modes: the picker, the trial's alert, the log.
      {"（HiDPI）", " (HiDPI)"},
      {"（当前）", " (current)"},
      {"没有可用的HiDPI模式", "No HiDPI mode available"},
      {"保留此显示模式？", "Keep this display mode?"},
      {" 秒后恢复为原来的模式", " seconds until the previous mode comes back"},
      {"保留", "Keep"},
      {"已切换到 ", "Switched to: "},
      {"已恢复为原来的模式", "Went back to the previous mode"},
      {"切换显示模式", "Switch the Display Mode"},
      {"切换显示模式失败", "Could Not Switch the Display Mode"},
      {"这台 Mac 的窗口服务器不可用，无法切换显示模式",
       "This Mac's window server is not available: the display mode cannot be switched"},
      {"读取不到显示器的显示模式", "Could not read the displays' modes"},
      {"这台显示器现在没有连接", "This display is not connected now"},
      {"这台显示器没有这个尺寸的模式：看起来像 ",
       "This display has no mode of that size: looks like "},
      {"这台显示器没有这个 ID 的模式：", "This display has no mode with that ID: "},
      {"这台显示器已不再提供这个模式", "This display no longer offers that mode"},
      {"窗口服务器：", "The window server said: "},
      // The window's mode switch and the line after the restart.
      {"使用此模式", "Use This Mode"},
      {"HiDPI 模式已可用：在下方列表中选择，再点击“使用此模式”。",
       "HiDPI modes are available: choose one in the list below, then click \"Use This Mode\"."},
      {"重启后生效：配置文件已安装，重启电脑后在这里选择 HiDPI 模式。",
       "Takes effect after a restart: the override file is installed; after restarting, choose a "
       "HiDPI mode here."},
      {"用法：crispenctl [--lang zh|en] <命令> [选项]\n      crispenctl help [<命令>]\n\n命令：\n  "
       "displays   列出所有显示器及其当前安装的配置文件\n  status     "
       "显示本机信息、SIP、DisplayResolution 和安装方式\n  install    为一台显示器开启 "
       "HiDPI（安装配置文件）\n  restore    撤销对一台显示器的最后一次安装\n  reinstall  "
       "把一台显示器上次安装的配置文件原样放回（文件不见了或被改动时）\n  backups    "
       "列出安装记录\n  enable-display-resolution\n             以管理员权限打开 "
       "DisplayResolution（安装因它未开启而被拒绝时）\n  modes      "
       "列出每台显示器的显示模式（HiDPI 和当前模式有标记）\n  use        "
       "切换一台显示器的显示模式，不保留就恢复\n  keep       "
       "唤醒或重新连接后自动恢复保留的显示模式（on、off、status）\n\n选项：\n  --help     "
       "显示帮助（放在命令后显示该命令的帮助）\n  --version  显示版本\n  --lang     zh 或 "
       "en：输出的语言（放在命令前或命令后）\n  --json     以 JSON "
       "输出（每个命令都可用，结果也是）\n  --quiet    除错误外什么都不输出\n\n退出状态：0 完成，1 "
       "失败，2 用法错误，3 已取消，4 已拒绝（未做任何改动）\n",
       "Usage: crispenctl [--lang zh|en] <command> [options]\n      crispenctl help "
       "[<command>]\n\nCommands:\n  displays   list every display and the override file installed "
       "for it\n  status     show this Mac, SIP, DisplayResolution and how installs are done\n  "
       "install    turn on HiDPI for a display (install an override file)\n  restore    undo the "
       "last install for a display\n  reinstall  put back the override file last installed for a "
       "display, as it was (when it is gone or changed)\n  backups    list the install record\n  "
       "enable-display-resolution\n             turn DisplayResolution on with administrator "
       "rights (when an install was refused for it)\n  modes      list each display's modes (HiDPI "
       "and the current one marked)\n  use        switch a display's mode; it goes back unless "
       "kept\n  keep       put the kept mode back after a wake or a reconnect (on, off, "
       "status)\n\nOptions:\n  --help     show help (after a command: that command's help)\n  "
       "--version  show the version\n  --lang     zh or en: the language of the output (before or "
       "after the command)\n  --json     output JSON (every command, outcomes too)\n  --quiet    "
       "print nothing but errors\n\nExit status: 0 done, 1 failed, 2 usage error, 3 cancelled, 4 "
       "refused (nothing changed)\n"},
      {"用法：crispenctl install --display <显示器> (--mode <宽x高> | --looks-like <宽x高>)…\n     "
       "                    [--dry-run] [--yes] [--force] "
       "[--verbose]\n\n为选中的显示器写入配置文件，并以管理员权限安装，重启后生效。\n\n  --display "
       "<显示器>     序号（见 "
       "displays）、厂商ID:产品ID（十六进制）或名称的一部分（不区分大小写）\n  --mode <宽x高>      "
       "   要添加的分辨率（实际像素，例如 3840x2160），可重复\n  --looks-like <宽x高>   "
       "按“看起来像”的尺寸添加，例如 1920x1080 添加 3840x2160，可重复\n  --dry-run              "
       "只显示将安装的配置文件和将运行的脚本，不做任何改动\n  --yes                  "
       "不再询问，直接安装\n  --force                安装超出本机芯片 HiDPI 上限的“看起来像”尺寸\n "
       " --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl install --display <display> (--mode <WxH> | --looks-like <WxH>)…\n       "
       "                  [--dry-run] [--yes] [--force] [--verbose]\n\nWrites an override file for "
       "the chosen display and installs it with\nadministrator rights; it takes effect after a "
       "restart.\n\n  --display <display>    number (see displays), vendor ID:product ID "
       "(hexadecimal) or part of the name (any case)\n  --mode <WxH>           a resolution to add "
       "(real pixels, for example 3840x2160); may be repeated\n  --looks-like <WxH>     add by "
       "\"looks like\" size: 1920x1080 adds 3840x2160; may be repeated\n  --dry-run              "
       "only show the override file and the script, change nothing\n  --yes                  "
       "install without asking\n  --force                install \"looks like\" sizes past this "
       "Mac's chip limit for HiDPI\n  --verbose              write diagnostics to standard "
       "error\n"},
      {"用法：crispenctl modes [--display <显示器>] "
       "[--json]\n\n列出每台显示器的显示模式：看起来像的尺寸、实际像素、刷新率和模式 ID，\nHiDPI "
       "模式在前，当前模式有标记。\n\n  --display <显示器>     "
       "只列出这台显示器：序号、厂商ID:产品ID（十六进制）或名称的一部分\n  --json                 "
       "以 JSON 输出\n",
       "Usage: crispenctl modes [--display <display>] [--json]\n\nLists each display's modes: the "
       "size it looks like, the pixels, the refresh\nrate and the mode's ID, HiDPI modes first, "
       "the current one marked.\n\n  --display <display>    only this display: number, vendor "
       "ID:product ID (hexadecimal) or part of the name\n  --json                 output JSON\n"},
      {"用法：crispenctl use --display <显示器> (--looks-like <宽x高> | --mode-id <ID>)\n          "
       "           [--yes] [--keep-for <秒>] "
       "[--verbose]\n\n把选中的显示器切换到这个模式，然后询问“保留此显示模式？”：回答 y "
       "保留，\n其他回答、关闭输入或到时没有回答都恢复为原来的模式。同一尺寸既有 "
       "HiDPI\n又有普通模式时用 HiDPI 模式。开启了 keep 时，保留的模式会被记住。\n\n  --display "
       "<显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n  --looks-like <宽x高>   "
       "看起来像这个尺寸的模式，例如 1920x1080\n  --mode-id <ID>         modes 列出的模式 ID\n  "
       "--yes                  不再询问，直接永久切换\n  --keep-for <秒>        "
       "等待回答的秒数（默认 15），到时恢复\n  --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl use --display <display> (--looks-like <WxH> | --mode-id <ID>)\n          "
       "           [--yes] [--keep-for <seconds>] [--verbose]\n\nSwitches the chosen display to "
       "that mode, then asks \"Keep this display mode?\":\ny keeps it; any other answer, closing "
       "the input or no answer in time goes\nback to the previous mode. A size with both a HiDPI "
       "and a normal mode takes\nthe HiDPI one. With keep on, the kept mode is remembered.\n\n  "
       "--display <display>    number, vendor ID:product ID (hexadecimal) or part of the name\n  "
       "--looks-like <WxH>     the mode that looks like this size, for example 1920x1080\n  "
       "--mode-id <ID>         a mode ID that modes lists\n  --yes                  do not ask: "
       "switch for good at once\n  --keep-for <seconds>   how long to wait for the answer (default "
       "15) before going back\n  --verbose              write diagnostics to standard error\n"},
      {"用法：crispenctl keep (on | off | status) [--json] [--verbose]\n      crispenctl keep "
       "--agent\n\non "
       "为本用户登记一个登录时启动的代理：显示器唤醒或重新连接后回到别的模式时，\n它把保留的模式（"
       "用 use 或窗口保留的）恢复回来；连接期间手动换的模式不会被改回。\noff "
       "停止代理并删除它的属性列表；status 显示代理的状态。不需要管理员权限。\n\n  --agent         "
       "       作为代理运行（由 launchd 启动），日志写入 ~/Library/Logs/Crispen/keep.log\n  --json "
       "                以 JSON 输出\n  --verbose              在标准错误上输出诊断信息\n",
       "Usage: crispenctl keep (on | off | status) [--json] [--verbose]\n      crispenctl keep "
       "--agent\n\non registers an agent for this user that starts at login: when a display\ncomes "
       "back from sleep or a reconnect in another mode, it puts the kept mode\n(kept with use or "
       "in the window) back; a mode changed by hand while connected\nstays. off stops the agent "
       "and removes its property list; status shows the\nagent's state. No administrator rights "
       "are needed.\n\n  --agent                run as the agent (launchd starts it); logs to "
       "~/Library/Logs/Crispen/keep.log\n  --json                 output JSON\n  --verbose         "
       "     write diagnostics to standard error\n"},
      {"请用 --looks-like 或 --mode-id 选择一个模式",
       "Choose a mode with --looks-like or --mode-id"},
      {"--looks-like 和 --mode-id 只能给出一个，且只能一次",
       "Give one of --looks-like and --mode-id, once"},
      {"--mode-id 应为十进制数字：", "--mode-id takes decimal digits: "},
      {"--keep-for 应为 1 到 3600 之间的秒数：", "--keep-for takes seconds from 1 to 3600: "},
      {"请给出 on、off、status 或 --agent", "Give on, off, status or --agent"},
      {"on、off、status 和 --agent 只能给出一个", "Give only one of on, off, status and --agent"},
      {"（窗口服务器没有列出这台显示器）", "(the window server does not list this display)"},
      {"（没有列出任何模式）", "(no modes listed)"},
      {" 像素", " pixels"},
      {"原生", "native"},
      {"标准输入不是终端，无法询问是否保留此显示模式；确认无误后请加上 --yes "
       "直接切换，未切换任何模式",
       "Standard input is not a terminal, so nobody can be asked whether to keep the display mode; "
       "when you are sure, try again with --yes to switch at once. No mode was switched"},
      {"已记住此模式：唤醒或重新连接后自动恢复",
       "Mode remembered: it comes back after a wake or a reconnect"},
      {"找不到用户的主目录，无法保持显示模式",
       "Cannot find your home folder, so the display mode cannot be kept"},
      {"无法确定 crispenctl 自身的路径，未做任何改动",
       "Cannot tell crispenctl's own path; nothing changed"},
      {"无法显示管理员密码对话框（没有可用的屏幕），未做任何改动",
       "The administrator password dialog could not be shown (no screen to show it on); nothing "
       "changed"},
  };
  return entries;
}

namespace {

const std::unordered_map<std::string_view, const char*>& englishByChinese() {
  static const std::unordered_map<std::string_view, const char*> map = [] {
    std::unordered_map<std::string_view, const char*> m;
    for (const CatalogEntry& e : englishCatalog()) {
      if (e.en != nullptr) m.emplace(e.zh, e.en);
    }
    return m;
  }();
  return map;
}

}  // namespace
}  // namespace texts

const char* say(const char* zh) {
  if (texts::currentLanguage() == texts::Language::zh || zh == nullptr) return zh;
  const auto& map = texts::englishByChinese();
  const auto found = map.find(zh);
  return found == map.end() ? zh : found->second;
}

std::string say(std::string_view zh) {
  if (texts::currentLanguage() == texts::Language::zh) return std::string(zh);
  const auto& map = texts::englishByChinese();
  const auto found = map.find(zh);
  return found == map.end() ? std::string(zh) : std::string(found->second);
}

}  // namespace crispen
