// The window's mode switch in macsim: after an install on sequoia and a
// restart, the program itself switches the display to a HiDPI mode that
// survives the next restart; and a run killed during a trial leaves the
// mode it had, as the window server takes it back when the trial's pipe
// closes.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "simulated_mac.h"

namespace crispen::testkit {
namespace {

constexpr const char* kHidpi1080 = "看起来像 1920×1080（HiDPI）";
// The first external display of sequoia (LG UltraFine, vendor 0x1e6d).
constexpr int kVendor = 0x1e6d;

std::string note(const DriveResult& d) {
  return d.last()["widgets"].toObject()["restartNote"].toString().toStdString();
}

std::string currentEntry(const DriveResult& d) {
  const QJsonObject picker = d.last()["pickers"].toObject()["modePicker"].toObject();
  const int current = picker["current"].toInt();
  return picker["items"].toArray()[current].toString().toStdString();
}

void installOnSequoia(const SimulatedMac& mac) {
  const DriveResult d = mac.drive({"--walkthrough"}, {"--answer", "allow"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  ASSERT_TRUE(d.alerts.empty()) << d.stdoutText;
}

// The looks-like width and pixel width of the mode the display runs, from a
// `windowserver list` answer; {0, 0} when it names no such display.
std::pair<int, int> runs(const std::string& listJson) {
  const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(listJson)).object();
  for (const QJsonValue& v : o["displays"].toArray()) {
    const QJsonObject d = v.toObject();
    if (d["vendor"].toInt() != kVendor) continue;
    for (const QJsonValue& m : d["modes"].toArray()) {
      if (m.toObject()["id"].toVariant() == d["current"].toVariant()) {
        return {m.toObject()["width"].toInt(), m.toObject()["pixelWidth"].toInt()};
      }
    }
  }
  return {0, 0};
}

TEST(ModeSwitchInTheWindow, AKeptHidpiModeIsInUseAndSurvivesTheNextRestart) {
  auto mac = SimulatedMac::shipped("sequoia");
  installOnSequoia(mac);

  // Restarted: the override is read, the display still runs its native mode.
  const DriveResult before = mac.drive({"wait:200"}, {"--keep"});
  ASSERT_EQ(before.status, 0) << before.stdoutText;
  EXPECT_EQ(note(before), "HiDPI 模式已可用：在下方列表中选择，再点击“使用此模式”。");
  EXPECT_FALSE(before.last()["hidden"].toObject()["modePicker"].toBool());
  EXPECT_EQ(currentEntry(before), "看起来像 3840×2160（当前）");

  const DriveResult d = mac.drive({"choose:显示模式=" + std::string(kHidpi1080), "click:useModeBtn",
                                   "wait:200", "alert:保留", "wait:200"},
                                  {"--keep"});
  ASSERT_EQ(d.status, 0) << d.stdoutText;
  EXPECT_TRUE(d.alerts.empty()) << d.stdoutText;
  EXPECT_NE(d.stdoutText.find("\"event\":\"open-alert\""), std::string::npos) << d.stdoutText;
  EXPECT_NE(d.stdoutText.find("15 秒后恢复为原来的模式"), std::string::npos);
  EXPECT_EQ(note(d), "在用 HiDPI：看起来像 1920×1080");
  EXPECT_EQ(currentEntry(d), std::string(kHidpi1080) + "（当前）");
  const std::string log = d.last()["widgets"].toObject()["osInfo"].toString().toStdString();
  EXPECT_NE(log.find("已切换到 看起来像 1920×1080（HiDPI）\n"), std::string::npos) << log;

  const DriveResult again = mac.drive({"wait:200"}, {"--keep"});
  ASSERT_EQ(again.status, 0) << again.stdoutText;
  EXPECT_EQ(note(again), "在用 HiDPI：看起来像 1920×1080");
  EXPECT_EQ(currentEntry(again), std::string(kHidpi1080) + "（当前）");
}

TEST(ModeSwitchInTheWindow, ARunKilledDuringATrialLeavesTheModeItHad) {
  auto mac = SimulatedMac::shipped("sequoia");
  installOnSequoia(mac);
  // The driver starts a trial and waits in it; once its alert is up the
  // window server runs the trial's mode, then the driver is killed with
  // SIGKILL and the window server is asked again until it has switched
  // back (or a good while has passed).
  const std::string script =
      "coproc D { exec \"$1\" --json \"choose:显示模式=$2\" click:useModeBtn wait:60000; }\n"
      "while read -r line <&\"${D[0]}\"; do [[ $line == *open-alert* ]] && break; done\n"
      "during=$(/usr/libexec/macsim/windowserver list)\n"
      "echo \"during $during\"\n"
      "pid=$D_PID; kill -KILL $pid; wait $pid; echo \"killed $?\"\n"
      "for ((i = 0; i < 500; i++)); do\n"
      "  now=$(/usr/libexec/macsim/windowserver list)\n"
      "  [[ $now != \"$during\" ]] && break\n"
      "done\n"
      "echo \"after $now\"\n";
  const ShellResult r = mac.launch(
      {"--keep"}, {"/bin/bash", "-c", script, "bash", CRISPEN_DRIVER, std::string(kHidpi1080)});
  ASSERT_EQ(r.status, 0) << r.output;
  const auto line = [&](const std::string& head) {
    const std::size_t at = r.output.find("\n" + head + " ");
    const std::size_t from = at == std::string::npos ? r.output.find(head + " ") : at + 1;
    if (from == std::string::npos) return std::string();
    const std::size_t end = r.output.find('\n', from);
    return r.output.substr(from + head.size() + 1, end - from - head.size() - 1);
  };
  EXPECT_EQ(runs(line("during")), std::make_pair(1920, 3840)) << r.output;
  EXPECT_EQ(line("killed"), "137") << r.output;
  EXPECT_EQ(runs(line("after")), std::make_pair(3840, 3840)) << r.output;

  // Nothing was made permanent: the next start runs the native mode too.
  const DriveResult next = mac.drive({"wait:200"}, {"--keep"});
  EXPECT_EQ(currentEntry(next), "看起来像 3840×2160（当前）");
}

}  // namespace
}  // namespace crispen::testkit
