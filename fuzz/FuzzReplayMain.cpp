// Runs fuzz inputs through a target's LLVMFuzzerTestOneInput without libFuzzer,
// so the seed corpus is replayed in the normal (gcc, sanitizer) test run.
//   replay_<name> <file or folder>...   (folders: every file in them, sorted)
// Fails when no input was found, so a missing corpus does not pass silently.
// In a build with AddressSanitizer a single allocation above 300 MB stops
// the run, as libFuzzer's -malloc_limit_mb=300 does: a few bytes of input
// must not make a reader take what they claim.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#define BRC_REPLAY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRC_REPLAY_ASAN 1
#endif
#endif
#if defined(BRC_REPLAY_ASAN)
#include <cstdlib>
// The sanitizers' runtime has it; not every compiler ships its header.
extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*aMallocHook)(const volatile void*, size_t), void (*aFreeHook)(const volatile void*));
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fs = std::filesystem;

#if defined(BRC_REPLAY_ASAN)
namespace {

constexpr size_t kMallocLimit = size_t(300) << 20;

void CheckAllocation(const volatile void*, size_t aSize)
{
    if (aSize <= kMallocLimit)
        return;
    std::fprintf(stderr, "replay: an allocation of %zu bytes passes the malloc limit of %zu MB\n", aSize,
        kMallocLimit >> 20);
    std::abort();
}

// The runtime takes the hooks only as a pair.
void IgnoreFree(const volatile void*) { }

} // namespace
#endif

int main(int argc, char** argv)
{
#if defined(BRC_REPLAY_ASAN)
    if (!__sanitizer_install_malloc_and_free_hooks(&CheckAllocation, &IgnoreFree)) {
        std::fprintf(stderr, "replay: the malloc limit cannot be set\n");
        return 2;
    }
#endif
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path p(argv[i]);
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> files;
            for (const auto& e : fs::directory_iterator(p, ec))
                if (e.is_regular_file())
                    files.push_back(e.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        } else if (fs::is_regular_file(p, ec)) {
            inputs.push_back(p);
        } else {
            std::fprintf(stderr, "replay: no such input: %s\n", argv[i]);
            return 2;
        }
    }
    if (inputs.empty()) {
        std::fprintf(stderr, "replay: no inputs\n");
        return 2;
    }
    for (const fs::path& p : inputs) {
        std::ifstream in(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::printf("replay: %s (%zu bytes)\n", p.filename().c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("replay: %zu inputs passed\n", inputs.size());
    return 0;
}
