// The fuzz target as an ordinary program: runs LLVMFuzzerTestOneInput once
// on each file named, and on every file under each folder named, in name
// order. A failed property aborts the program, as it does under the fuzzer,
// so a test that replays the seeds and the saved failures fails with it.
// Naming no input at all is a mistake of the caller, not a pass.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsUnder(const fs::path& named) {
    std::vector<fs::path> inputs;
    if (fs::is_directory(named)) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(named)) {
            if (entry.is_regular_file()) inputs.push_back(entry.path());
        }
        std::sort(inputs.begin(), inputs.end());
    } else if (fs::is_regular_file(named)) {
        inputs.push_back(named);
    }
    return inputs;
}

bool Replay(const fs::path& input) {
    std::ifstream file(input, std::ios::binary);
    if (!file) return false;
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // The bytes live in a buffer of their own size, so that a read past the
    // end is one past the input, as under the fuzzer.
    const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    // The fuzzer never passes a null pointer, not even for an empty input;
    // an empty vector's data() may be one.
    static const std::uint8_t noByte = 0;
    LLVMFuzzerTestOneInput(data.empty() ? &noByte : data.data(), data.size());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::vector<fs::path> inputs = InputsUnder(argv[i]);
        if (inputs.empty() && !fs::is_directory(argv[i])) {
            std::fprintf(stderr, "no such input: %s\n", argv[i]);
            return 2;
        }
        for (const fs::path& input : inputs) {
            if (!Replay(input)) {
                std::fprintf(stderr, "cannot read %s\n", input.c_str());
                return 2;
            }
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "no input to replay\n");
        return 2;
    }
    std::printf("%zu inputs replayed\n", replayed);
    return 0;
}
