// qdzv-skingen: draws and synthesises the default skin.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/skingen/generator.h"
#include "tools/skingen/manifest.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: qdzv-skingen --out DIR --platform DIR --font-cjk F --font-cond F "
               "--font-sans F --font-serif F [--only PACK] [--preview sheet.png] "
               "[--stamp FILE] [--dump DIR] [--list]\n");
}

}  // namespace

int main(int argc, char** argv) {
  skin::Options o;
  bool list = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i], value;
    if (arg == "--list") {
      list = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    }
    // Both spellings are accepted. The split is at the first '=', so a value may hold more of
    // them: --stamp=a=b gives --stamp and a=b. Without '=' the next argument is taken as the value
    // whatever it looks like, even another option.
    const size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      std::fprintf(stderr, "qdzv-skingen: %s needs a value\n", arg.c_str());
      return 2;
    }
    // The value is already taken when the name is looked up, so an unknown option in last place
    // without '=' is reported as lacking a value. A repeated option keeps its last value.
    std::string* target = nullptr;
    if (arg == "--out")
      target = &o.out;
    else if (arg == "--platform")
      target = &o.platform;
    else if (arg == "--font-cjk")
      target = &o.fonts.cjk;
    else if (arg == "--font-cond")
      target = &o.fonts.condensed;
    else if (arg == "--font-sans")
      target = &o.fonts.sans;
    else if (arg == "--font-serif")
      target = &o.fonts.serif;
    else if (arg == "--only")
      target = &o.only;
    else if (arg == "--preview")
      target = &o.preview;
    else if (arg == "--stamp")
      target = &o.stamp;
    else if (arg == "--dump")
      target = &o.dump;
    if (!target) {
      std::fprintf(stderr, "qdzv-skingen: unknown option %s\n", arg.c_str());
      Usage();
      return 2;
    }
    *target = value;
  }
  // Acted on after the loop, so a bad option elsewhere still ends with 2; the listing needs
  // neither folder.
  if (list) {
    std::fputs(skin::ManifestTsv(skin::Manifest()).c_str(), stdout);
    return 0;
  }
  // The fonts are not checked here. 2 marks a wrong command line; the code returned below comes
  // from Generate.
  if (o.out.empty() || o.platform.empty()) {
    Usage();
    return 2;
  }
  std::string error;
  const int rc = skin::Generate(o, &error);
  if (rc != 0) std::fprintf(stderr, "qdzv-skingen: %s\n", error.c_str());
  return rc;
}
