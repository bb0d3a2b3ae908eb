#pragma once

#include <cstddef>
#include <cstdint>

// One entry per reader of outside files. The libFuzzer programs call them with generated input;
// the ordinary tests call them with the seed corpus and every input that once made one crash.
namespace fuzz {

void settingsIni(const uint8_t* data, size_t size);
void imeDictionary(const uint8_t* data, size_t size);
void reportTemplate(const uint8_t* data, size_t size);
void expression(const uint8_t* data, size_t size);
void xlsx(const uint8_t* data, size_t size);
void delimited(const uint8_t* data, size_t size);
void dbf(const uint8_t* data, size_t size);
void importMap(const uint8_t* data, size_t size);
// Through a file and the reading child process, as the import reads an .xls.
void xls(const uint8_t* data, size_t size);
void jetFile(const uint8_t* data, size_t size);

}  // namespace fuzz
