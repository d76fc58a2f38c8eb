// SPDX-License-Identifier: MIT
// What writing the result to disk before Save reports success costs: Save of a large result with
// and without the syncs, alternately, each run starting with nothing left to write back.
//
//   ostrane_save_bench [MEGABYTES [RUNS [FOLDER]]]     (defaults: 200, 7, $TMPDIR or /tmp)
//   ostrane_save_bench --once synced|unsynced [MEGABYTES [FOLDER]]  one Save, for timing outside
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "PosixSave.h"

namespace {

using PosixSave::Durability;

std::string Result(std::size_t megabytes) {
    // Base64 text with line breaks, as a large encoding would be.
    std::string bytes(megabytes << 20, 'A');
    for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = "QUJDRA=="[k % 8];
    for (std::size_t k = 76; k < bytes.size(); k += 78) bytes[k] = '\r', bytes[k + 1] = '\n';
    return bytes;
}

double SaveSeconds(const std::string& path, const std::string& bytes, Durability durability) {
    sync();  // the previous run's data is not this one's to write
    const auto start = std::chrono::steady_clock::now();
    if (const auto failure = PosixSave::Replace(path, bytes, durability)) {
        std::fprintf(stderr, "save failed: %s\n", failure->c_str());
        std::exit(1);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string Folder(const char* given) {
    if (given) return given;
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc >= 3 && std::strcmp(argv[1], "--once") == 0) {
        const bool synced = std::strcmp(argv[2], "synced") == 0;
        const std::size_t megabytes = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 200;
        const std::string path = Folder(argc > 4 ? argv[4] : nullptr) + "/ostrane-save-bench.fil";
        SaveSeconds(path, Result(megabytes), synced ? Durability::kSynced : Durability::kUnsynced);
        return 0;
    }
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
    const std::string path = Folder(argc > 3 ? argv[3] : nullptr) + "/ostrane-save-bench.fil";
    const std::string bytes = Result(megabytes);
    std::vector<double> synced, unsynced;
    SaveSeconds(path, bytes, Durability::kSynced);  // warm-up: the file exists from here on
    for (int run = 0; run < runs; ++run) {
        synced.push_back(SaveSeconds(path, bytes, Durability::kSynced));
        unsynced.push_back(SaveSeconds(path, bytes, Durability::kUnsynced));
    }
    sync();
    unlink(path.c_str());
    const auto [minS, maxS] = std::minmax_element(synced.begin(), synced.end());
    const auto [minU, maxU] = std::minmax_element(unsynced.begin(), unsynced.end());
    std::printf("Save of %zu MB, %d runs each, medians (min-max):\n", megabytes, runs);
    std::printf("  with fsync     %.3f s (%.3f-%.3f)\n", Median(synced), *minS, *maxS);
    std::printf("  without fsync  %.3f s (%.3f-%.3f)\n", Median(unsynced), *minU, *maxU);
    std::printf("  fsync costs    %.3f s\n", Median(synced) - Median(unsynced));
    return 0;
}
