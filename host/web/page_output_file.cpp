// Output files in the page: a key script's .json and .pgm shots go to the page (pc.shots, by
// file name, as bytes), where nothing is written anywhere else.
#include <emscripten.h>

#include "host/output_file.h"

namespace host {
namespace {

EM_JS(void, page_file, (const char* name, const void* bytes, int count), {
    Module.pcFile(UTF8ToString(name), HEAPU8.slice(bytes, bytes + count));
});

}  // namespace

bool can_replace(const std::string&, std::string&) { return true; }

OutputFile::~OutputFile() {}

bool OutputFile::create(const std::string& path, std::string& error) {
    error = path + ": the page keeps its files by name only";
    return false;
}

bool OutputFile::commit(std::string& error) {
    error = path_ + ": the page keeps its files by name only";
    return false;
}

void OutputFile::discard() {}

bool write_output_file(const std::string& path, const void* bytes, size_t count, std::string&) {
    page_file(path.c_str(), bytes, static_cast<int>(count));
    return true;
}

}  // namespace host
