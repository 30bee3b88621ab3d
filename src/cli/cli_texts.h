// Every text crispenctl shows that the window does not: its help, its
// labels, its questions and its own errors. Where the window says the same
// thing, crispenctl uses the window's constant instead (override_texts.h,
// safety_texts.h, resolutions/texts.h, status/probe.h). Chinese, in the
// window's tone; "：" and the parentheses are fullwidth.
#pragma once

namespace crispen::cli {

inline constexpr const char* kProgramName = "crispenctl";

// Help: the program's, then each command's.
inline constexpr const char* kHelp =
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
    "退出状态：0 完成，1 失败，2 用法错误，3 已取消，4 已拒绝（未做任何改动）\n";
inline constexpr const char* kDisplaysHelp =
    "用法：crispenctl displays [--json]\n"
    "\n"
    "按显示器列表的顺序列出每台显示器：序号、名称、厂商ID:产品ID（十六进制）、\n"
    "原生分辨率、是否内建、Intel 或 Apple 芯片，以及现在为它安装的配置文件\n"
    "（与安装记录一致、已被修改、没有记录或未安装）。\n"
    "\n"
    "  --json     以 JSON 输出\n";
inline constexpr const char* kStatusHelp =
    "用法：crispenctl status [--json]\n"
    "\n"
    "显示主机名、系统版本、架构、SIP 和 DisplayResolutionEnabled 的状态，\n"
    "以及本机的安装方式（配置文件目录、是否需要关闭 SIP、是否需要开启 DisplayResolution）。\n"
    "\n"
    "  --json     以 JSON 输出\n";
inline constexpr const char* kInstallHelp =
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
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kRestoreHelp =
    "用法：crispenctl restore --display <显示器> [--yes] [--verbose]\n"
    "\n"
    "撤销对选中显示器的最后一次安装：放回安装前备份的文件，或在安装前没有文件时删除配置文件。\n"
    "\n"
    "  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --yes                  不再询问，直接恢复\n"
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kReinstallHelp =
    "用法：crispenctl reinstall --display <显示器> [--yes] [--verbose]\n"
    "\n"
    "安装过的配置文件不见了或被改动时，把安装记录里保存的那一份原样放回（先核对 SHA-256），\n"
    "与新安装一样备份、记录并以管理员权限安装。\n"
    "\n"
    "  --display <显示器>     序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --yes                  不再询问，直接安装\n"
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kEnableDisplayResolutionHelp =
    "用法：crispenctl enable-display-resolution [--yes] [--verbose]\n"
    "\n"
    "以管理员权限打开窗口服务器的 DisplayResolutionEnabled，与窗口里的按钮相同；\n"
    "本机安装需要它而它未开启时，安装会被拒绝。\n"
    "\n"
    "  --yes                  不再询问，直接打开\n"
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kModesHelp =
    "用法：crispenctl modes [--display <显示器>] [--json]\n"
    "\n"
    "列出每台显示器的显示模式：看起来像的尺寸、实际像素、刷新率和模式 ID，\n"
    "HiDPI 模式在前，当前模式有标记。\n"
    "\n"
    "  --display <显示器>     只列出这台显示器：序号、厂商ID:产品ID（十六进制）或名称的一部分\n"
    "  --json                 以 JSON 输出\n";
inline constexpr const char* kUseHelp =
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
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kKeepHelp =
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
    "  --verbose              在标准错误上输出诊断信息\n";
inline constexpr const char* kEnableDisplayResolutionQuestion =
    "将以管理员权限打开 DisplayResolutionEnabled";
inline constexpr const char* kDisplayResolutionEnabled = "DisplayResolution 已开启";
inline constexpr const char* kBackupsHelp =
    "用法：crispenctl backups [--json]\n"
    "\n"
    "列出安装记录（最早的在前）：时间、显示器、安装的文件及其 SHA-256、安装前备份的文件。\n"
    "\n"
    "  --json     以 JSON 输出\n";

// Usage errors: what was wrong, then where to look.
inline constexpr const char* kUsageTail = "\n使用 crispenctl --help 查看用法\n";
inline constexpr const char* kNoCommand = "请给出命令";
inline constexpr const char* kUnknownCommand = "未知的命令：";
inline constexpr const char* kUnknownOption = "未知的选项：";
inline constexpr const char* kOptionNotForCommand = "这个命令没有此选项：";
inline constexpr const char* kMissingValue = "选项缺少值：";
inline constexpr const char* kUnexpectedValue = "选项不带值：";
inline constexpr const char* kExtraArgument = "多余的参数：";
inline constexpr const char* kUnknownLanguage = "--lang 只能是 zh 或 en：";
inline constexpr const char* kRepeatedDisplay = "--display 只能给出一次";
inline constexpr const char* kNoDisplayOption = "请用 --display 选择显示器";
inline constexpr const char* kNoModeOption = "请用 --mode 或 --looks-like 添加至少一个分辨率";
inline constexpr const char* kNoUseModeOption = "请用 --looks-like 或 --mode-id 选择一个模式";
inline constexpr const char* kOneModeOnly = "--looks-like 和 --mode-id 只能给出一个，且只能一次";
inline constexpr const char* kBadModeId = "--mode-id 应为十进制数字：";
inline constexpr const char* kBadKeepFor = "--keep-for 应为 1 到 3600 之间的秒数：";
inline constexpr const char* kNoKeepAction = "请给出 on、off、status 或 --agent";
inline constexpr const char* kKeepOneAction = "on、off、status 和 --agent 只能给出一个";

// Between an argument and what is wrong with it.
inline constexpr const char* kArgumentSeparator = "：";

// Choosing the display.
inline constexpr const char* kNoDisplayMatchHead = "没有与“";
inline constexpr const char* kNoDisplayMatchTail = "”匹配的显示器。现有的显示器：\n";
inline constexpr const char* kAmbiguousHead = "“";
inline constexpr const char* kAmbiguousTail = "”匹配多台显示器，请用序号选择：\n";
inline constexpr const char* kNoDisplays = "（没有显示器）\n";
inline constexpr const char* kListIndent = "  ";

// A looks-like size the chip cannot draw, without --force.
inline constexpr const char* kPastLimitForceTail = "\n如仍要安装，请加上 --force";

// Warnings on standard error (the window's hints and notes follow).
inline constexpr const char* kWarningHead = "警告：";
inline constexpr const char* kSettleFailedHead = "警告：未能整理安装记录 ";
inline constexpr const char* kSettleFailedTail = "，下次运行时再试\n";
inline constexpr const char* kManifestDamagedWarningHead = "警告：安装记录文件 ";
inline constexpr const char* kManifestDamagedWarningTail =
    " 已损坏，无法判断配置文件是否为本程序安装\n";

// Confirmation on the terminal.
inline constexpr const char* kInstallConfirmHead = "将以管理员权限把配置文件安装到\n";
inline constexpr const char* kInstallConfirmTail = "\n重启计算机后生效，是否继续？";
inline constexpr const char* kConfirmPrompt = " [y/N] ";
inline constexpr const char* kConfirmDeclined = "已取消，未做任何改动";
inline constexpr const char* kNotATerminal =
    "标准输入不是终端，无法询问是否继续；确认无误后请加上 --yes 重试，未做任何改动";

// Dry run: what would be installed and run.
inline constexpr const char* kDryRunFileHead = "将安装的配置文件：";
inline constexpr const char* kDryRunScriptHead = "将以管理员权限运行的脚本：";
inline constexpr const char* kDryRunPlaceholderHead = "（其中 ";
inline constexpr const char* kDryRunPlaceholderTail = " 代表安装时新建的私有文件夹）";
inline constexpr const char* kDryRunNothingChanged = "（演习：未做任何改动）";
inline constexpr const char* kLogLineEnd = "\n";
// The mark the window's log opens each step with (U+270C U+FE0F).
inline constexpr const char* kLogMark = "✌️";

// Result lines on standard output.
inline constexpr const char* kInstalledAt = "已安装：";
inline constexpr const char* kScriptStatusHead = "osascript 退出状态 ";
inline constexpr const char* kScriptStatusSeparator = "：";

// displays: labels.
inline constexpr const char* kKindIntel = "Intel";
inline constexpr const char* kKindAppleSilicon = "Apple 芯片";
inline constexpr const char* kBuiltInYes = "内建";
inline constexpr const char* kBuiltInNo = "外接";
inline constexpr const char* kUnknownSize = "原生分辨率未知";
inline constexpr const char* kFieldSeparator = "  ";
inline constexpr const char* kDisplayIndent = "    ";
inline constexpr const char* kOverrideLabel = "配置文件：";
inline constexpr const char* kStateOpen = "（";
inline constexpr const char* kStateClose = "）";
inline constexpr const char* kStateNone = "未安装";
inline constexpr const char* kStateMatches = "与安装记录一致";
inline constexpr const char* kStateChanged = "安装后已被修改";
inline constexpr const char* kStateNotRecorded = "没有安装记录";
inline constexpr const char* kStateUnreadable = "无法读取";
// The window's line after the restart, under each display.
inline constexpr const char* kAfterRestartLabel = "重启后：";
inline constexpr const char* kNothingToSay = "没有安装记录，也未在用 HiDPI";

// status: labels.
inline constexpr const char* kHostNameLabel = "主机名：";
inline constexpr const char* kVersionLabel = "系统版本：";
inline constexpr const char* kBuildOpen = "（";
inline constexpr const char* kBuildClose = "）";
inline constexpr const char* kArchitectureLabel = "架构：";
inline constexpr const char* kUnknownArchitecture = "未知";
inline constexpr const char* kSipLabel = "SIP：";
inline constexpr const char* kDrLabel = "DisplayResolution：";
inline constexpr const char* kFolderLabel = "配置文件目录：";
inline constexpr const char* kSipNeededLabel = "需要关闭 SIP：";
inline constexpr const char* kDrNeededLabel = "需要开启 DisplayResolution：";
inline constexpr const char* kRemountLabel = "需要重新挂载系统卷：";
inline constexpr const char* kYes = "是";
inline constexpr const char* kNo = "否";

// backups: labels.
inline constexpr const char* kNoRecords = "没有安装记录\n";
inline constexpr const char* kRecordInstalledLabel = "安装的文件：";
inline constexpr const char* kRecordShaLabel = "SHA-256：";
inline constexpr const char* kRecordBackupLabel = "安装前的文件：";
inline constexpr const char* kRecordNoBackup = "（安装前没有文件）";
inline constexpr const char* kRecordCopyLabel = "安装文件的副本：";
inline constexpr const char* kRecordPending = "（等待确认）";
inline constexpr const char* kManifestDamagedHead = "安装记录文件 ";
inline constexpr const char* kManifestDamagedTail =
    " 已损坏，无法读取。该文件会保持原样，请手动检查";

// modes: what the window server lists.
inline constexpr const char* kNotListedByWindowServer = "（窗口服务器没有列出这台显示器）";
inline constexpr const char* kNoModesListed = "（没有列出任何模式）";
inline constexpr const char* kPixelsTail = " 像素";
inline constexpr const char* kNativeMark = "原生";

// use: the question on the terminal, after the switch and the countdown
// ("15 秒后恢复为原来的模式"); the window's title is the question.
inline constexpr const char* kUsePrompt = "[y/N] ";
inline constexpr const char* kUseNotATerminal =
    "标准输入不是终端，无法询问是否保留此显示模式；确认无误后请加上 --yes 直接切换，未切换任何模式";
// With keep on, after the mode was kept.
inline constexpr const char* kKeptRemembered = "已记住此模式：唤醒或重新连接后自动恢复";

// keep: no home folder, so nowhere for keep.json, the log or the agent.
inline constexpr const char* kNoHome = "找不到用户的主目录，无法保持显示模式";
// crispenctl's own path, which the login agent names, is not known.
inline constexpr const char* kNoExecutablePath = "无法确定 crispenctl 自身的路径，未做任何改动";

// When the administrator prompt could not be shown at all (no screen to
// show it on): nobody cancelled anything. AppleScript's error number for it.
inline constexpr const char* kNoUserInteraction = "(-1713)";
inline constexpr const char* kPromptNotShown =
    "无法显示管理员密码对话框（没有可用的屏幕），未做任何改动";

}  // namespace crispen::cli
