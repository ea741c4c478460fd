// A text file brought in from the host (the page's Add file and drop) made into what the DOS
// programs read: lines ending in CR LF, characters in the DOS code page. Linux (LF) and old Mac
// (CR) line ends become CR LF; a file that is valid UTF-8 with characters beyond ASCII has
// them turned into the code page's bytes (a character the code page lacks becomes "?"), a
// byte-order mark dropped. A file that is not text (a NUL byte, or control bytes no text
// holds) is kept byte for byte, and so is one already in the DOS form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host {

struct TextImport {
    bool text = false;          // the file was taken as text
    bool line_ends = false;     // LF or CR line ends became CR LF
    bool from_utf8 = false;     // UTF-8 became the code page
    size_t missing = 0;         // characters the code page lacks, written as "?"
    std::vector<uint8_t> bytes; // the file as the programs get it
};

TextImport import_text_file(const uint8_t* bytes, size_t size);

// What was done, in a few words for the user ("" when the file is kept as it came).
std::string describe_import(const TextImport& t);

}  // namespace host
