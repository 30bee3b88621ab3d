// Every text crispenctl shows that the window does not: its help, its
// labels, its questions and its own errors. Where the window says the same
// thing, crispenctl uses the window's constant instead (override_texts.h,
// safety_texts.h, resolutions/texts.h, status/probe.h). Chinese, in the
// window's tone; "：" and the parentheses are fullwidth.
#pragma once

#include "texts/message.h"

namespace crispen::cli {

inline constexpr const char* kProgramName = "crispenctl";

// Help: the program's, then each command's.
inline constexpr texts::Message kHelp{
    "用法：crispenctl [--lang zh|en] <命令> [选项]\n"
    "      crispenctl help [<命令>]\n"
    "\n"
    "命令：\n"
    "  displays   列出所有显示器及其当前安装的配置文件\n"
    "  status     显示本机信息、SIP、DisplayResolution 和安装方式\n"
    "  install    为一台显示器开启 HiDPI（安装配置文件）\n"
    "  restore    撤销对一台显示器的最后一次安装\n"
    "  reinstall  把一台显示器上次安装的配置文件原样放回（文件不见了或被改动时）\n"
    "  backups    列出安装记录\n"
    "  enable-display-resolution\n"
    "             以管理员权限打开 DisplayResolution（安装因它未开启而被拒绝时）\n"
    "  modes      列出每台显示器的显示模式（HiDPI 和当前模式有标记）\n"
    "  use        切换一台显示器的显示模式，不保留就恢复\n"
    "  keep       唤醒或重新连接后自动恢复保留的显示模式（on、off、status）\n"
    "\n"
    "选项：\n"
    "  --help     显示帮助（放在命令后显示该命令的帮助）\n"
    "  --version  显示版本\n"
    "  --lang     zh 或 en：输出的语言（放在命令前或命令后）\n"
    "  --json     以 JSON 输出（每个命令都可用，结果也是）\n"
    "  --quiet    除错误外什么都不输出\n"
    "\n"
    "退出状态：0 完成，1 失败，2 用法错误，3 已取消，4 已拒绝（未做任何改动）\n",
    "Usage: crispenctl [--lang zh|en] <command> [options]\n      crispenctl help "
    "[<command>]\n\nCommands:\n  displays   list every display and the override file installed for "
    "it\n  status     show this Mac, SIP, DisplayResolution and how installs are done\n  install   "
    " turn on HiDPI for a display (install an override file)\n  restore    undo the last install "
    "for a display\n  reinstall  put back the override file last installed for a display, as it "
    "was (when it is gone or changed)\n  backups    list the install record\n  "
    "enable-display-resolution\n             turn DisplayResolution on with administrator rights "
    "(when an install was refused for it)\n  modes      list each display's modes (HiDPI and the "
    "current one marked)\n  use        switch a display's mode; it goes back unless kept\n  keep   "
    "    put the kept mode back after a wake or a reconnect (on, off, status)\n\nOptions:\n  "
    "--help     show help (after a command: that command's help)\n  --version  show the version\n  "
    "--lang     zh or en: the language of the output (before or after the command)\n  --json     "
    "output JSON (every command, outcomes too)\n  --quiet    print nothing but errors\n\nExit "
    "status: 0 done, 1 failed, 2 usage error, 3 cancelled, 4 refused (nothing changed)\n"};
inline constexpr texts::Message kDisplaysHelp{
    "用法：crispenctl displays [--json]\n"
    "\n"
    "按显示器列表的顺序列出每台显示器：序号、名称、厂商ID:产品ID（十六进制）、\n"
    "原生分辨率、是否内建、Intel 或 Apple 芯片，以及现在为它安装的配置文件\n"
    "（与安装记录一致、已被修改、没有记录或未安装）。\n"
    "\n"
    "  --json     以 JSON 输出\n",
    "Usage: crispenctl displays [--json]\n\nLists every display in the order of the display list: "
    "its number, name,\nvendor ID:product ID (hexadecimal), native resolution, built-in or "
    "not,\nIntel or Apple silicon, and the override file installed for it now\n(matches the "
    "install record, changed, not recorded or not installed).\n\n  --json     output JSON\n"};
inline constexpr texts::Message kStatusHelp{
    "用法：crispenctl status [--json]\n"
    "\n"
    "显示主机名、系统版本、架构、SIP 和 DisplayResolutionEnabled 的状态，\n"
    "以及本机的安装方式（配置文件目录、是否需要关闭 SIP、是否需要开启 DisplayResolution）。\n"
    "\n"
    "  --json     以 JSON 输出\n",
    "Usage: crispenctl status [--json]\n\nShows the computer name, macOS version, architecture, "
    "the state of SIP and\nDisplayResolutionEnabled, and how this Mac installs (the overrides "
    "folder,\nwhether SIP must be off, whether DisplayResolution must be on).\n\n  --json     "
    "output JSON\n"};
inline constexpr texts::Message kInstallHelp{
    "用法：crispenctl install --display <显示器> (--mode <宽x高> | --looks-like <宽x高>)…\n"
    "                         [--dry-run] [--yes] [--force] [--verbose]\n"
    "\n"
    "为选中的显示器写入配置文件，并以管理员权限安装，重启后生效。\n"
    "\n"
    "  --display <显示器>     序号（见 "
    "displays）、厂商ID:产品ID（十六进制）或名称的一部分（不区分大小写）\n"
    "  --mode <宽x高>         要添加的分辨率（实际像素，例如 3840x2160），可重复\n"
    "  --looks-like <宽x高>   按“看起来像”的尺寸添加，例如 1920x1080 添加 3840x2160，可重复\n"
    "  --dry-run              只显示将安装的配置文件和将运行的脚本，不做任何改动\n"
    "  --yes                  不再询问，直接安装\n"
    "  --force                安装超出本机芯片 HiDPI 上限的“看起来像”尺寸\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl install --display <display> (--mode <WxH> | --looks-like <WxH>)…\n          "
    "               [--dry-run] [--yes] [--force] [--verbose]\n\nWrites an override file for the "
    "chosen display and installs it with\nadministrator rights; it takes effect after a "
    "restart.\n\n  --display <display>    number (see displays), vendor ID:product ID "
    "(hexadecimal) or part of the name (any case)\n  --mode <WxH>           a resolution to add "
    "(real pixels, for example 3840x2160); may be repeated\n  --looks-like <WxH>     add by "
    "\"looks like\" size: 1920x1080 adds 3840x2160; may be repeated\n  --dry-run              only "
    "show the override file and the script, change nothing\n  --yes                  install "
    "without asking\n  --force                install \"looks like\" sizes past this Mac's chip "
    "limit for HiDPI\n  --verbose              write diagnostics to standard error\n"};
inline constexpr texts::Message kRestoreHelp{
    "用法：crispenctl restore --display <显示器> [--yes] [--verbose]\n"
    "\n"
    "撤销对选中显示器的最后一次安装：放回安装前备份的文件，或在安装前没有文件时删除配置文件。\n"
    "\n"
    "  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --yes                  不再询问，直接恢复\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl restore --display <display> [--yes] [--verbose]\n\nUndoes the last install "
    "for the chosen display: puts back the file backed up\nbefore it, or deletes the override file "
    "when there was none before.\n\n  --display <display>    number, vendor ID:product ID "
    "(hexadecimal) or part of the name\n  --yes                  restore without asking\n  "
    "--verbose              write diagnostics to standard error\n"};
inline constexpr texts::Message kReinstallHelp{
    "用法：crispenctl reinstall --display <显示器> [--yes] [--verbose]\n"
    "\n"
    "安装过的配置文件不见了或被改动时，把安装记录里保存的那一份原样放回（先核对 SHA-256），\n"
    "与新安装一样备份、记录并以管理员权限安装。\n"
    "\n"
    "  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --yes                  不再询问，直接安装\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl reinstall --display <display> [--yes] [--verbose]\n\nWhen the installed "
    "override file is gone or has been changed, puts back the copy kept\nin the install record, "
    "exactly (its SHA-256 checked first), backed up, recorded and\ninstalled with administrator "
    "rights like a new install.\n\n  --display <display>    number, vendor ID:product ID "
    "(hexadecimal) or part of the name\n  --yes                  install without asking\n  "
    "--verbose              write diagnostics to standard error\n"};
inline constexpr texts::Message kEnableDisplayResolutionHelp{
    "用法：crispenctl enable-display-resolution [--yes] [--verbose]\n"
    "\n"
    "以管理员权限打开窗口服务器的 DisplayResolutionEnabled，与窗口里的按钮相同；\n"
    "本机安装需要它而它未开启时，安装会被拒绝。\n"
    "\n"
    "  --yes                  不再询问，直接打开\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl enable-display-resolution [--yes] [--verbose]\n\nTurns the window server's "
    "DisplayResolutionEnabled on with administrator rights, as\nthe window's button does; where "
    "this Mac's install needs it and it is off, the\ninstall is refused.\n\n  --yes                "
    "  do not ask, turn it on\n  --verbose              write diagnostic lines to standard "
    "error\n"};
inline constexpr texts::Message kModesHelp{
    "用法：crispenctl modes [--display <显示器>] [--json]\n"
    "\n"
    "列出每台显示器的显示模式：看起来像的尺寸、实际像素、刷新率和模式 ID，\n"
    "HiDPI 模式在前，当前模式有标记。\n"
    "\n"
    "  --display <显示器>     只列出这台显示器：序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --json                 以 JSON 输出\n",
    "Usage: crispenctl modes [--display <display>] [--json]\n\nLists each display's modes: the "
    "size it looks like, the pixels, the refresh\nrate and the mode's ID, HiDPI modes first, the "
    "current one marked.\n\n  --display <display>    only this display: number, vendor ID:product "
    "ID (hexadecimal) or part of the name\n  --json                 output JSON\n"};
inline constexpr texts::Message kUseHelp{
    "用法：crispenctl use --display <显示器> (--looks-like <宽x高> | --mode-id <ID>)\n"
    "                     [--yes] [--keep-for <秒>] [--verbose]\n"
    "\n"
    "把选中的显示器切换到这个模式，然后询问“保留此显示模式？”：回答 y 保留，\n"
    "其他回答、关闭输入或到时没有回答都恢复为原来的模式。同一尺寸既有 HiDPI\n"
    "又有普通模式时用 HiDPI 模式。开启了 keep 时，保留的模式会被记住。\n"
    "\n"
    "  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --looks-like <宽x高>   看起来像这个尺寸的模式，例如 1920x1080\n"
    "  --mode-id <ID>         modes 列出的模式 ID\n"
    "  --yes                  不再询问，直接永久切换\n"
    "  --keep-for <秒>        等待回答的秒数（默认 15），到时恢复\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl use --display <display> (--looks-like <WxH> | --mode-id <ID>)\n             "
    "        [--yes] [--keep-for <seconds>] [--verbose]\n\nSwitches the chosen display to that "
    "mode, then asks \"Keep this display mode?\":\ny keeps it; any other answer, closing the input "
    "or no answer in time goes\nback to the previous mode. A size with both a HiDPI and a normal "
    "mode takes\nthe HiDPI one. With keep on, the kept mode is remembered.\n\n  --display "
    "<display>    number, vendor ID:product ID (hexadecimal) or part of the name\n  --looks-like "
    "<WxH>     the mode that looks like this size, for example 1920x1080\n  --mode-id <ID>         "
    "a mode ID that modes lists\n  --yes                  do not ask: switch for good at once\n  "
    "--keep-for <seconds>   how long to wait for the answer (default 15) before going back\n  "
    "--verbose              write diagnostics to standard error\n"};
inline constexpr texts::Message kKeepHelp{
    "用法：crispenctl keep (on | off | status) [--json] [--verbose]\n"
    "      crispenctl keep --agent\n"
    "\n"
    "on 为本用户登记一个登录时启动的代理：显示器唤醒或重新连接后回到别的模式时，\n"
    "它把保留的模式（用 use 或窗口保留的）恢复回来；连接期间手动换的模式不会被改回。\n"
    "off 停止代理并删除它的属性列表；status 显示代理的状态。不需要管理员权限。\n"
    "\n"
    "  --agent                作为代理运行（由 launchd 启动），日志写入 "
    "~/Library/Logs/Crispen/keep.log\n"
    "  --json                 以 JSON 输出\n"
    "  --verbose              在标准错误上输出诊断信息\n",
    "Usage: crispenctl keep (on | off | status) [--json] [--verbose]\n      crispenctl keep "
    "--agent\n\non registers an agent for this user that starts at login: when a display\ncomes "
    "back from sleep or a reconnect in another mode, it puts the kept mode\n(kept with use or in "
    "the window) back; a mode changed by hand while connected\nstays. off stops the agent and "
    "removes its property list; status shows the\nagent's state. No administrator rights are "
    "needed.\n\n  --agent                run as the agent (launchd starts it); logs to "
    "~/Library/Logs/Crispen/keep.log\n  --json                 output JSON\n  --verbose            "
    "  write diagnostics to standard error\n"};
inline constexpr texts::Message kEnableDisplayResolutionQuestion{
    "将以管理员权限打开 DisplayResolutionEnabled",
    "DisplayResolutionEnabled will be turned on with administrator rights"};
inline constexpr texts::Message kDisplayResolutionEnabled{"DisplayResolution 已开启",
                                                          "DisplayResolution is on"};
inline constexpr texts::Message kBackupsHelp{
    "用法：crispenctl backups [--json]\n"
    "\n"
    "列出安装记录（最早的在前）：时间、显示器、安装的文件及其 SHA-256、安装前备份的文件。\n"
    "\n"
    "  --json     以 JSON 输出\n",
    "Usage: crispenctl backups [--json]\n\nLists the install record, oldest first: the time, the "
    "display, the installed\nfile and its SHA-256, and the file backed up before the install.\n\n  "
    "--json     output JSON\n"};

// Errors on standard error: the program's name, then what went wrong.
inline constexpr texts::Message kErrorLine{"{program}：{message}\n", "{program}: {message}\n"};
// An outcome's error: its headline, then why.
inline constexpr texts::Message kHeadlineAndBody{"{headline}：{body}", "{headline}: {body}"};
// Usage errors: what was wrong, then where to look.
inline constexpr texts::Message kUsageError{
    "{program}：{error}\n使用 crispenctl --help 查看用法\n",
    "{program}: {error}\nSee crispenctl --help for usage\n"};
inline constexpr texts::Message kNoCommand{"请给出命令", "No command given"};
inline constexpr texts::Message kUnknownCommand{"未知的命令：{argument}",
                                                "Unknown command: {argument}"};
inline constexpr texts::Message kUnknownOption{"未知的选项：{argument}",
                                               "Unknown option: {argument}"};
inline constexpr texts::Message kOptionNotForCommand{"这个命令没有此选项：{option}",
                                                     "This command has no such option: {option}"};
inline constexpr texts::Message kMissingValue{"选项缺少值：{option}",
                                              "Option needs a value: {option}"};
inline constexpr texts::Message kUnexpectedValue{"选项不带值：{option}",
                                                 "Option takes no value: {option}"};
inline constexpr texts::Message kExtraArgument{"多余的参数：{argument}",
                                               "Unexpected argument: {argument}"};
inline constexpr texts::Message kUnknownLanguage{"--lang 只能是 zh 或 en：{value}",
                                                 "--lang takes zh or en: {value}"};
// A --mode or --looks-like size that is no size, and why.
inline constexpr texts::Message kBadSize{"{option} {value}：{reason}",
                                         "{option} {value}: {reason}"};
inline constexpr texts::Message kRepeatedDisplay{"--display 只能给出一次",
                                                 "--display may be given only once"};
inline constexpr texts::Message kNoDisplayOption{"请用 --display 选择显示器",
                                                 "Choose a display with --display"};
inline constexpr texts::Message kNoModeOption{
    "请用 --mode 或 --looks-like 添加至少一个分辨率",
    "Add at least one resolution with --mode or --looks-like"};
inline constexpr texts::Message kNoUseModeOption{"请用 --looks-like 或 --mode-id 选择一个模式",
                                                 "Choose a mode with --looks-like or --mode-id"};
inline constexpr texts::Message kOneModeOnly{"--looks-like 和 --mode-id 只能给出一个，且只能一次",
                                             "Give one of --looks-like and --mode-id, once"};
inline constexpr texts::Message kBadModeId{"--mode-id 应为十进制数字：{value}",
                                           "--mode-id takes decimal digits: {value}"};
inline constexpr texts::Message kBadKeepFor{"--keep-for 应为 1 到 3600 之间的秒数：{value}",
                                            "--keep-for takes seconds from 1 to 3600: {value}"};
inline constexpr texts::Message kNoKeepAction{"请给出 on、off、status 或 --agent",
                                              "Give on, off, status or --agent"};
inline constexpr texts::Message kKeepOneAction{"on、off、status 和 --agent 只能给出一个",
                                               "Give only one of on, off, status and --agent"};

// Choosing the display.
inline constexpr texts::Message kNoDisplayMatch{
    "没有与“{selector}”匹配的显示器。现有的显示器：\n",
    "No display matches \"{selector}\". The displays are:\n"};
inline constexpr texts::Message kAmbiguous{
    "“{selector}”匹配多台显示器，请用序号选择：\n",
    "\"{selector}\" matches more than one display; choose one by its number:\n"};
inline constexpr texts::Message kNoDisplays{"（没有显示器）\n", "(no displays)\n"};
inline constexpr const char* kListIndent = "  ";

// A looks-like size the chip cannot draw, without --force: the window's
// refusal, then how to go on.
inline constexpr texts::Message kPastLimitForce{"{refusal}\n如仍要安装，请加上 --force",
                                                "{refusal}\nTo install it anyway, add --force"};

// Warnings on standard error: the window's hints and notes.
inline constexpr texts::Message kWarning{"警告：{text}", "Warning: {text}"};
inline constexpr texts::Message kSettleFailed{
    "警告：未能整理安装记录 {path}，下次运行时再试\n",
    "Warning: could not settle the install record {path}; will try again next time\n"};
inline constexpr texts::Message kManifestDamagedWarning{
    "警告：安装记录文件 {path} 已损坏，无法判断配置文件是否为本程序安装\n",
    "Warning: the install record {path} is damaged, so Crispen cannot tell whether it installed "
    "the override files\n"};

// Confirmation on the terminal.
inline constexpr texts::Message kInstallConfirm{
    "将以管理员权限把配置文件安装到\n{path}\n重启计算机后生效，是否继续？",
    "The override file will be installed, with administrator rights, at\n{path}\nIt takes effect "
    "after you restart your Mac. Continue?"};
inline constexpr const char* kConfirmPrompt = " [y/N] ";
inline constexpr texts::Message kConfirmDeclined{"已取消，未做任何改动",
                                                 "Cancelled. Nothing was changed"};
inline constexpr texts::Message kNotATerminal{
    "标准输入不是终端，无法询问是否继续；确认无误后请加上 --yes 重试，未做任何改动",
    "Standard input is not a terminal, so crispenctl cannot ask whether to continue; if everything "
    "is right, try again with --yes. Nothing was changed"};

// Dry run: what would be installed and run.
inline constexpr texts::Message kDryRunFile{"将安装的配置文件：{path}",
                                            "Override file to install: {path}"};
inline constexpr texts::Message kDryRunScript{
    "将以管理员权限运行的脚本：（其中 {folder} 代表安装时新建的私有文件夹）",
    "Script to run with administrator rights (where {folder} stands for the private folder made "
    "for the install):"};
inline constexpr texts::Message kDryRunNothingChanged{"（演习：未做任何改动）",
                                                      "(dry run: nothing was changed)"};
inline constexpr const char* kLogLineEnd = "\n";
// The mark the window's log opens each step with (U+270C U+FE0F).
inline constexpr const char* kLogMark = "✌️";

// Result lines on standard output.
inline constexpr texts::Message kInstalledAt{"已安装：{path}", "Installed: {path}"};

// Diagnostics with --verbose: a tool's exit status and what it said.
inline constexpr texts::Message kScriptStatus{"osascript 退出状态 {status}：{errors}",
                                              "osascript exit status {status}: {errors}"};
inline constexpr texts::Message kLaunchctlStatus{"launchctl {status}：{errors}",
                                                 "launchctl exit status {status}: {errors}"};

// displays: labels.
inline constexpr const char* kKindIntel = "Intel";
inline constexpr texts::Message kKindAppleSilicon{"Apple 芯片", "Apple silicon"};
inline constexpr texts::Message kBuiltInYes{"内建", "built-in"};
inline constexpr texts::Message kBuiltInNo{"外接", "external"};
inline constexpr texts::Message kUnknownSize{"原生分辨率未知", "native resolution unknown"};
inline constexpr const char* kFieldSeparator = "  ";
inline constexpr const char* kDisplayIndent = "    ";
// The display's override file and its state.
inline constexpr texts::Message kOverrideLine{"配置文件：{path}（{state}）",
                                              "Override: {path} ({state})"};
inline constexpr texts::Message kStateNone{"未安装", "not installed"};
inline constexpr texts::Message kStateMatches{"与安装记录一致", "matches the install record"};
inline constexpr texts::Message kStateChanged{"安装后已被修改", "changed since the install"};
inline constexpr texts::Message kStateNotRecorded{"没有安装记录", "not recorded"};
inline constexpr texts::Message kStateUnreadable{"无法读取", "unreadable"};
// The window's line after the restart, under each display.
inline constexpr texts::Message kAfterRestart{"重启后：{note}", "After the restart: {note}"};
inline constexpr texts::Message kAfterRestartNothing{
    "重启后：没有安装记录，也未在用 HiDPI",
    "After the restart: nothing recorded and no HiDPI mode in use"};

// status: one line for each fact.
inline constexpr texts::Message kHostNameLine{"主机名：{name}", "Computer name: {name}"};
inline constexpr texts::Message kVersionLine{"系统版本：{version}（{build}）",
                                             "macOS version: {version} ({build})"};
inline constexpr texts::Message kArchitectureLine{"架构：{architecture}（{kind}）",
                                                  "Architecture: {architecture} ({kind})"};
inline constexpr texts::Message kUnknownArchitecture{"未知", "unknown"};
inline constexpr texts::Message kSipLine{"SIP：{state}", "SIP: {state}"};
inline constexpr texts::Message kDrLine{"DisplayResolution：{state}", "DisplayResolution: {state}"};
inline constexpr texts::Message kFolderLine{"配置文件目录：{path}", "Overrides folder: {path}"};
inline constexpr texts::Message kSipNeededLine{"需要关闭 SIP：{answer}",
                                               "SIP must be off: {answer}"};
inline constexpr texts::Message kDrNeededLine{"需要开启 DisplayResolution：{answer}",
                                              "DisplayResolution must be on: {answer}"};
inline constexpr texts::Message kRemountLine{"需要重新挂载系统卷：{answer}",
                                             "System volume must be remounted: {answer}"};
inline constexpr texts::Message kYes{"是", "yes"};
inline constexpr texts::Message kNo{"否", "no"};

// backups: labels.
inline constexpr texts::Message kNoRecords{"没有安装记录\n", "No installs recorded\n"};
// A record's first line (its time, display and IDs) while the install
// is not yet confirmed.
inline constexpr texts::Message kRecordPending{"{record}（等待确认）",
                                               "{record} (waiting to be confirmed)"};
inline constexpr texts::Message kRecordInstalled{"安装的文件：{path}", "Installed file: {path}"};
inline constexpr texts::Message kRecordSha{"SHA-256：{digest}", "SHA-256: {digest}"};
inline constexpr texts::Message kRecordBackup{"安装前的文件：{path}",
                                              "File before the install: {path}"};
inline constexpr texts::Message kRecordNoBackup{"安装前的文件：（安装前没有文件）",
                                                "File before the install: (none)"};
inline constexpr texts::Message kRecordCopy{"安装文件的副本：{path}",
                                            "Copy of the installed file: {path}"};
inline constexpr texts::Message kManifestDamaged{
    "安装记录文件 {path} 已损坏，无法读取。该文件会保持原样，请手动检查",
    "The install record {path} is damaged and cannot be read. It is left as it is; please check "
    "it yourself"};

// modes: what the window server lists.
inline constexpr texts::Message kNotListedByWindowServer{
    "（窗口服务器没有列出这台显示器）", "(the window server does not list this display)"};
inline constexpr texts::Message kNoModesListed{"（没有列出任何模式）", "(no modes listed)"};
// A mode's pixels, with the size sign of the window's mode labels.
inline constexpr texts::Message kPixels{"{width}×{height} 像素", "{width}×{height} pixels"};
inline constexpr texts::Message kNativeMark{"原生", "native"};

// use: the question on the terminal, after the switch and the countdown
// ("15 秒后恢复为原来的模式"); the window's title is the question.
inline constexpr const char* kUsePrompt = "[y/N] ";
inline constexpr texts::Message kUseNotATerminal{
    "标准输入不是终端，无法询问是否保留此显示模式；确认无误后请加上 --yes 直接切换，未切换任何模式",
    "Standard input is not a terminal, so nobody can be asked whether to keep the display mode; "
    "when you are sure, try again with --yes to switch at once. No mode was switched"};
// With keep on, after the mode was kept.
inline constexpr texts::Message kKeptRemembered{
    "已记住此模式：唤醒或重新连接后自动恢复",
    "Mode remembered: it comes back after a wake or a reconnect"};

// keep: no home folder, so nowhere for keep.json, the log or the agent.
inline constexpr texts::Message kNoHome{
    "找不到用户的主目录，无法保持显示模式",
    "Cannot find your home folder, so the display mode cannot be kept"};
// crispenctl's own path, which the login agent names, is not known.
inline constexpr texts::Message kNoExecutablePath{
    "无法确定 crispenctl 自身的路径，未做任何改动",
    "Cannot tell crispenctl's own path; nothing changed"};

// When the administrator prompt could not be shown at all (no screen to
// show it on): nobody cancelled anything. AppleScript's error number for it.
inline constexpr const char* kNoUserInteraction = "(-1713)";
inline constexpr texts::Message kPromptNotShown{
    "无法显示管理员密码对话框（没有可用的屏幕），未做任何改动",
    "The administrator password dialog could not be shown (no screen to show it on); nothing "
    "changed"};

}  // namespace crispen::cli
