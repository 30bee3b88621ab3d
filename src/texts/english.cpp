// The English of the texts still keyed by their Chinese: the window's form
// (main_window.ui), whose texts Qt's designer writes in one language. Every
// other text is a texts::Message and carries its English itself.
#include <string>
#include <unordered_map>

#include "texts/language.h"
#include "texts/say.h"

namespace crispen {
namespace texts {

const std::vector<CatalogEntry>& englishCatalog() {
  static const std::vector<CatalogEntry> entries{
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
      {"重新安装", "Reinstall"},
      {"把上一次安装的配置文件原样放回",
       "Put back the override file exactly as it was last installed"},
      {"保持此模式", "Keep this mode"},
      {"唤醒或重新连接后自动恢复此模式",
       "Put this mode back by itself after sleep or a reconnection"},
      {"使用此模式", "Use This Mode"},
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
