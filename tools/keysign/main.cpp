#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "tools/keysign/cli.h"

namespace {

void PrintHelp() {
  std::printf("keysign %s: signatures, envelopes and seals with certificates on keys\n\n", KEYSIGN_VERSION);
  std::printf("usage: keysign COMMAND [ARGS]\n\ncommands:\n");
  for (const auto& command : cli::Commands()) {
    cli::PrintUsage(stdout, command.usage);
    cli::PrintLines(stdout, command.summary, "      ", "      ");
  }
  std::printf("\n  keysign --help\n      this text\n  keysign --version\n      the version\n");
}

// Any command answers --help (or -h) among its arguments with its usage.
bool AsksForHelp(const cli::Args& args) {
  return std::any_of(args.begin(), args.end(), [](const std::string& a) { return a == "--help" || a == "-h"; });
}

void PrintCommandHelp(const cli::Command& command) {
  std::printf("usage:\n");
  cli::PrintUsage(stdout, command.usage);
  cli::PrintLines(stdout, command.summary, "  ", "  ");
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  if (argc < 2 || !std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h")) {
    PrintHelp();
    return argc < 2 ? 2 : 0;
  }
  if (!std::strcmp(argv[1], "--version")) {
    std::printf("keysign %s\n", KEYSIGN_VERSION);
    return 0;
  }
  for (const auto& command : cli::Commands()) {
    if (std::strcmp(argv[1], command.name) != 0) continue;
    const cli::Args args(argv + 2, argv + argc);
    if (AsksForHelp(args)) {
      PrintCommandHelp(command);
      return 0;
    }
    return command.run(args);
  }
  std::fprintf(stderr, "keysign: unknown command '%s' (see keysign --help)\n", argv[1]);
  return 2;
}
