// Every text of keeping a mode that the user reads, byte for byte: the
// window's check box and its line, and what `crispenctl keep` says. Pieces
// that are followed by a path, a status or the tool's own words end in "："
// (fullwidth) or a space. The log file's lines are not among them: they are
// the same in every language, for whoever reads them to help (keep/log.h).
#pragma once

namespace crispen::keep::texts {

// The check box beside the mode picker: its text and its accessible name.
inline constexpr const char* kKeepModeBox = "保持此模式";
// The line beside it that says what it does.
inline constexpr const char* kKeepModeLine = "唤醒或重新连接后自动恢复此模式";

// What `keep status` finds.
inline constexpr const char* kStatusOn = "已开启：唤醒或重新连接后自动恢复保留的显示模式";
inline constexpr const char* kStatusOff = "已关闭：不会自动恢复显示模式";
// The property list is there but launchd has not loaded it (it will at the
// next login).
inline constexpr const char* kStatusNotLoaded = "已开启，但后台程序未在运行（下次登录时启动）";
// launchd runs the agent, but its property list is gone or is not the one
// this program writes (it would not start at the next login as it should).
inline constexpr const char* kStatusListMissing = "后台程序在运行，但它的属性列表不见了：";
inline constexpr const char* kStatusListOther = "后台程序的属性列表不是本程序写的那一份：";
inline constexpr const char* kStatusUnknown = "无法判断后台程序是否在运行（launchctl 无法运行）";

// After `keep on` / `keep off`.
inline constexpr const char* kOnDone = "已开启：唤醒或重新连接后自动恢复保留的显示模式";
inline constexpr const char* kOffDone = "已关闭：不再自动恢复显示模式";
inline constexpr const char* kOnFailed = "未能开启“保持此模式”：";
inline constexpr const char* kOffFailed = "未能关闭“保持此模式”：";
// The step that failed, followed by the path or by launchctl's status.
inline constexpr const char* kStepMakeFolder = "无法创建文件夹 ";
inline constexpr const char* kStepWriteList = "无法写入 ";
inline constexpr const char* kStepRemoveList = "无法删除 ";
inline constexpr const char* kStepLoad = "launchctl bootstrap 失败，退出状态 ";
inline constexpr const char* kStepUnload = "launchctl bootout 失败，退出状态 ";
inline constexpr const char* kStepNoLaunchctl = "无法运行 launchctl";

// keep.json: the record of the kept modes.
inline constexpr const char* kKeptDamaged = "保留的显示模式记录已损坏，没有可恢复的模式：";
inline constexpr const char* kKeptUnreadable = "无法读取保留的显示模式记录：";
inline constexpr const char* kKeptSetAside = "损坏的记录已原样另存为 ";
inline constexpr const char* kKeptWriteFailed = "未能记下保留的显示模式：";

}  // namespace crispen::keep::texts
