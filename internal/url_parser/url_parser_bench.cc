// Time per link for typical links and for hostile ones built to find
// anything worse than linear: long paths, many escapes, many "..", long hosts.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>

#include "internal/url_parser/url_parser.h"

namespace {

namespace up = folderbeacon::url_parser;

std::string repeat(std::string_view part, size_t times) {
  std::string out;
  out.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) out += part;
  return out;
}

void parse(benchmark::State& state, const std::string& link, std::string_view os) {
  for (auto _ : state) {
    auto result = up::ParseFolderBeaconURLForOS(link, os);
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(link.size()));
  state.counters["bytes"] = double(link.size());
}

const std::string kURL = "folderbeacon:///home/user/Documents/report%202024.pdf";
const std::string kPlain = "folderbeacon:/home/user/My%20Files/a.txt";
const std::string kHost = "folderbeacon://server/share/dir/file.txt";
const std::string kQuoted = "\"folderbeacon:///tmp/x?y=1#z\"";
const std::string kFallback = "folderbeacon://my host/some/file.txt";

const std::string kLongPath = "folderbeacon://" + repeat("/directory", 2000);
const std::string kManyEscapes = "folderbeacon:///" + repeat("%2541%20", 2000);
const std::string kManyDotDots = "folderbeacon:///" + repeat("a/../", 2000) + repeat("../", 2000);
const std::string kLongHost = "folderbeacon://" + repeat("h", 16000) + "/x";
const std::string kLongColonHost = "folderbeacon://" + repeat("a:", 8000) + "/x";
const std::string kLongBrackets = "folderbeacon://[" + repeat("0:", 8000) + ":1]:80/x";
const std::string kLongUserinfo = "folderbeacon://" + repeat("u@", 8000) + "h/x";
const std::string kBackslashes = "folderbeacon:" + repeat("\\\\a", 5000);
const std::string kBlanksAndQuotes =
    repeat("\"", 4000) + repeat("\u3000", 2000) + "folderbeacon:/x" + repeat("\u00a0", 2000);
const std::string kLateEscapeError = "folderbeacon:///" + repeat("%41", 5000) + "%2";

BENCHMARK_CAPTURE(parse, typical_url_linux, kURL, "linux");
BENCHMARK_CAPTURE(parse, typical_url_windows, kURL, "windows");
BENCHMARK_CAPTURE(parse, typical_plain_linux, kPlain, "linux");
BENCHMARK_CAPTURE(parse, typical_host_linux, kHost, "linux");
BENCHMARK_CAPTURE(parse, typical_host_windows, kHost, "windows");
BENCHMARK_CAPTURE(parse, typical_quoted_query_linux, kQuoted, "linux");
BENCHMARK_CAPTURE(parse, typical_fallback_linux, kFallback, "linux");
BENCHMARK_CAPTURE(parse, long_path_linux, kLongPath, "linux");
BENCHMARK_CAPTURE(parse, long_path_windows, kLongPath, "windows");
BENCHMARK_CAPTURE(parse, many_escapes_linux, kManyEscapes, "linux");
BENCHMARK_CAPTURE(parse, many_dotdots_linux, kManyDotDots, "linux");
BENCHMARK_CAPTURE(parse, long_host_linux, kLongHost, "linux");
BENCHMARK_CAPTURE(parse, long_colon_host_linux, kLongColonHost, "linux");
BENCHMARK_CAPTURE(parse, long_brackets_linux, kLongBrackets, "linux");
BENCHMARK_CAPTURE(parse, long_userinfo_linux, kLongUserinfo, "linux");
BENCHMARK_CAPTURE(parse, backslashes_windows, kBackslashes, "windows");
BENCHMARK_CAPTURE(parse, blanks_and_quotes_linux, kBlanksAndQuotes, "linux");
BENCHMARK_CAPTURE(parse, late_escape_error_linux, kLateEscapeError, "linux");

}  // namespace

BENCHMARK_MAIN();
