// Says where this program finds its helper programs and whether each
// starts, one line each: "<name> <path>" and "<name> started" or
// "<name> <reason>". The tests run it where the build made it and copies of
// it elsewhere, as an installed program stands.
#include <cstdio>
#include <string>

#include "platform/helper_process.h"
#include "platform/image_decoder_process.h"

int main() {
  std::printf("decoder-path %s\n", pl3::ImageDecoderPath().c_str());
  for (const char* name : {pl3::kImageDecoderName, "pl3_spice_host"}) {
    std::printf("%s %s\n", name, pl3::HelperProgramPath(name).c_str());
    pl3::HelperProcess helper;
    std::string why;
    if (!pl3::StartHelperProcess(name, {}, &helper, &why)) {
      std::printf("%s %s\n", name, why.c_str());
      continue;
    }
    pl3::CloseChannel(helper.channel);
    pl3::KillHelperGroup(helper.pid);
    pl3::WaitForHelperEnd(helper.pid);
    std::printf("%s started\n", name);
  }
  return 0;
}
