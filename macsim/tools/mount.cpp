// macsim's mount: `mount -uw /` makes a read-only system volume writable.
#include "mount.h"

#include "tool_main.h"

int main(int argc, char** argv) {
  const macsim::Host host = macsim::hostOrExit("mount");
  return macsim::finish(macsim::runMount(macsim::argumentsOf(argc, argv), host, "/System"));
}
