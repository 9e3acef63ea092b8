// Replays every file of the given folders through LLVMFuzzerTestOneInput, so
// that the inputs found by fuzzing stay regression tests of the normal build.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Message boxes a replayed input raises are answered at once (qv::dialogs)
// instead of waiting for a user. Weak: a target without message boxes does
// not link the dialogs layer.
namespace qv::dialogs {
void set_unattended_message_boxes(bool on) __attribute__((weak));
}

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (qv::dialogs::set_unattended_message_boxes) qv::dialogs::set_unattended_message_boxes(true);
  size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    fs::path root(argv[i]);
    if (!fs::exists(root)) continue;
    std::vector<fs::path> files;
    if (fs::is_directory(root)) {
      for (auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) files.push_back(e.path());
    } else {
      files.push_back(root);
    }
    for (auto& f : files) {
      std::ifstream in(f, std::ios::binary);
      std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      LLVMFuzzerTestOneInput(data.data(), data.size());
      ++count;
    }
  }
  // Always run the empty input too, so a target with no corpus is still exercised.
  LLVMFuzzerTestOneInput(nullptr, 0);
  std::printf("replayed %zu inputs\n", count);
  return 0;
}
