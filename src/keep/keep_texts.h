// Every text of keeping a mode that the user reads, byte for byte: the
// window's check box and its line, and what `crispenctl keep` says. Pieces
// that are followed by a path, a status or the tool's own words end in "："
// (fullwidth) or a space. The log file's lines are not among them: they are
// the same in every language, for whoever reads them to help (keep/log.h).
#pragma once

#include "texts/message.h"

namespace crispen::keep::texts {

// The check box beside the mode picker: its text and its accessible name.
inline constexpr crispen::texts::Message kKeepModeBox{"保持此模式", "Keep this mode"};
// The line beside it that says what it does.
inline constexpr crispen::texts::Message kKeepModeLine{
    "唤醒或重新连接后自动恢复此模式", "Put this mode back by itself after sleep or a reconnection"};

// What `keep status` finds.
inline constexpr crispen::texts::Message kStatusOn{
    "已开启：唤醒或重新连接后自动恢复保留的显示模式",
    "On: the kept display mode is put back after sleep or a reconnection"};
inline constexpr crispen::texts::Message kStatusOff{"已关闭：不会自动恢复显示模式",
                                                    "Off: display modes are not put back"};
// The property list is there but launchd has not loaded it (it will at the
// next login).
inline constexpr crispen::texts::Message kStatusNotLoaded{
    "已开启，但后台程序未在运行（下次登录时启动）",
    "On, but the background agent is not running (it starts at the next login)"};
// launchd runs the agent, but its property list is gone or is not the one
// this program writes (it would not start at the next login as it should).
inline constexpr crispen::texts::Message kStatusListMissing{
    "后台程序在运行，但它的属性列表不见了：",
    "The background agent is running, but its property list is gone: "};
inline constexpr crispen::texts::Message kStatusListOther{
    "后台程序的属性列表不是本程序写的那一份：",
    "The background agent's property list is not the one Crispen writes: "};
inline constexpr crispen::texts::Message kStatusUnknown{
    "无法判断后台程序是否在运行（launchctl 无法运行）",
    "Cannot tell whether the background agent is running (launchctl cannot be run)"};

// After `keep on` / `keep off`.
inline constexpr crispen::texts::Message kOnDone{
    "已开启：唤醒或重新连接后自动恢复保留的显示模式",
    "On: the kept display mode is put back after sleep or a reconnection"};
inline constexpr crispen::texts::Message kOffDone{"已关闭：不再自动恢复显示模式",
                                                  "Off: display modes are no longer put back"};
inline constexpr crispen::texts::Message kOnFailed{"未能开启“保持此模式”：",
                                                   "Could not turn on “Keep this mode”: "};
inline constexpr crispen::texts::Message kOffFailed{"未能关闭“保持此模式”：",
                                                    "Could not turn off “Keep this mode”: "};
// The step that failed: the path and the system's reason, or launchctl's
// status and, where it said any, its words.
inline constexpr crispen::texts::Message kStepMakeFolder{
    "无法创建文件夹 {path}：{reason}", "Cannot create the folder {path}: {reason}"};
inline constexpr crispen::texts::Message kStepWriteList{"无法写入 {path}：{reason}",
                                                        "Cannot write {path}: {reason}"};
inline constexpr crispen::texts::Message kStepRemoveList{"无法删除 {path}：{reason}",
                                                         "Cannot remove {path}: {reason}"};
inline constexpr crispen::texts::Message kStepLoad{
    "launchctl bootstrap 失败，退出状态 {status}",
    "launchctl bootstrap failed with status {status}"};
inline constexpr crispen::texts::Message kStepUnload{
    "launchctl bootout 失败，退出状态 {status}", "launchctl bootout failed with status {status}"};
inline constexpr crispen::texts::Message kStepToolSaid{"{step}：{words}", "{step}: {words}"};
inline constexpr crispen::texts::Message kStepNoLaunchctl{"无法运行 launchctl：{reason}",
                                                          "Cannot run launchctl: {reason}"};

// keep.json: the record of the kept modes.
inline constexpr crispen::texts::Message kKeptDamaged{
    "保留的显示模式记录已损坏，没有可恢复的模式：",
    "The record of kept display modes is damaged, so no mode is put back: "};
inline constexpr crispen::texts::Message kKeptUnreadable{
    "无法读取保留的显示模式记录：{path}：{reason}",
    "Cannot read the record of kept display modes: {path}: {reason}"};
inline constexpr crispen::texts::Message kKeptSetAside{
    "损坏的记录已原样另存为 ", "The damaged record was set aside unchanged as "};
inline constexpr crispen::texts::Message kKeptWriteFailed{
    "未能记下保留的显示模式：", "Could not record the kept display mode: "};

}  // namespace crispen::keep::texts
