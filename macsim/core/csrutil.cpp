#include "csrutil.h"

namespace macsim {

ToolRun runCsrutil(const std::vector<std::string>& args, const Host& host) {
  if (args.size() != 1 || args[0] != "status") {
    return {64, "",
            "usage: csrutil <command>\n"
            "Modify the System Integrity Protection configuration. All configuration changes "
            "apply to the entire machine.\n"
            "Available commands:\n\n"
            "    status\n"
            "        Display the current configuration.\n"};
  }
  switch (host.sip) {
    case Sip::enabled:
      return {0, "System Integrity Protection status: enabled.\n", ""};
    case Sip::disabled:
      return {0, "System Integrity Protection status: disabled.\n", ""};
    case Sip::custom:
      return {0,
              "System Integrity Protection status: unknown (Custom Configuration).\n\n"
              "Configuration:\n"
              "\tApple Internal: disabled\n"
              "\tKext Signing: disabled\n"
              "\tFilesystem Protections: disabled\n"
              "\tDebugging Restrictions: enabled\n"
              "\tDTrace Restrictions: enabled\n"
              "\tNVRAM Protections: enabled\n"
              "\tBaseSystem Verification: enabled\n\n"
              "This is an unsupported configuration, likely to break in the future and leave "
              "your machine in an unknown state.\n",
              ""};
  }
  return {1, "", ""};
}

}  // namespace macsim
