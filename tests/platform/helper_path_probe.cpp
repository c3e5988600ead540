// Says where this program finds its helper programs and whether each
// starts, a line each: "decoder-path <path>", then "<name> started" or
// "<name> <reason>". The image decoder is started where ImageDecoderPath
// finds it, the simulator's host by its bare name, as the program starts
// them. The tests run it where the build made it and copies of it
// elsewhere, as an installed program stands.
#include <cstdio>
#include <string>
#include <utility>

#include "platform/helper_process.h"
#include "platform/image_decoder_process.h"

int main() {
  const std::string decoder = pl3::ImageDecoderPath();
  std::printf("decoder-path %s\n", decoder.c_str());
  const std::pair<const char*, std::string> helpers[] = {{pl3::kImageDecoderName, decoder},
                                                         {"pl3_spice_host", "pl3_spice_host"}};
  for (const auto& [name, program] : helpers) {
    pl3::HelperProcess helper;
    std::string why;
    if (!pl3::StartHelperProcess(program, {}, &helper, &why)) {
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
