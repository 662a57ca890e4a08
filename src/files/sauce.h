// SAUCE: the 128-byte record (and optional comment block) that art tools
// append to a picture after its SUB byte: title, author, group, date, font,
// flags. The editor keeps a loaded picture's record and writes it back.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr std::size_t SAUCE_RECORD_SIZE = 128;
inline constexpr std::size_t SAUCE_COMMENT_SIZE = 64;   // one comment line
inline constexpr int SAUCE_MAX_COMMENTS = 255;
inline constexpr std::size_t SAUCE_COMMENT_ID_SIZE = 5; // "COMNT"
// The most bytes a record and its comments take at the end of a file.
inline constexpr std::size_t SAUCE_MAX_TAIL =
    SAUCE_RECORD_SIZE + SAUCE_COMMENT_ID_SIZE + SAUCE_MAX_COMMENTS * SAUCE_COMMENT_SIZE;

// Offsets of the record's fields that the editor reads or sets.
inline constexpr std::size_t SAUCE_TITLE_AT = 7, SAUCE_TITLE_SIZE = 35;
inline constexpr std::size_t SAUCE_AUTHOR_AT = 42, SAUCE_AUTHOR_SIZE = 20;
inline constexpr std::size_t SAUCE_GROUP_AT = 62, SAUCE_GROUP_SIZE = 20;
inline constexpr std::size_t SAUCE_DATE_AT = 82, SAUCE_DATE_SIZE = 8;  // CCYYMMDD
inline constexpr std::size_t SAUCE_FILE_SIZE_AT = 90;   // 4 bytes, little-endian
inline constexpr std::size_t SAUCE_DATA_TYPE_AT = 94;
inline constexpr std::size_t SAUCE_FILE_TYPE_AT = 95;
inline constexpr std::size_t SAUCE_TINFO1_AT = 96;      // 2 bytes: width in characters
inline constexpr std::size_t SAUCE_TINFO2_AT = 98;      // 2 bytes: height in lines
inline constexpr std::size_t SAUCE_COMMENTS_AT = 104;
inline constexpr std::size_t SAUCE_FLAGS_AT = 105;
inline constexpr std::uint8_t SAUCE_FLAG_ICE = 0x01;    // bit 7 of a cell is bright background
// TInfoS: the font name, zero-padded.
inline constexpr std::size_t SAUCE_FONT_NAME_AT = 106, SAUCE_FONT_NAME_SIZE = 22;

struct Sauce {
  bool present;
  std::uint8_t record[SAUCE_RECORD_SIZE];  // as read, "SAUCE00" first
  int comment_lines;                       // lines in comments, 0-255
  std::uint8_t comments[SAUCE_MAX_COMMENTS * SAUCE_COMMENT_SIZE];  // without the "COMNT" id
};

// The current picture's record; none after a reset, New or Load from Binary.
extern Sauce picture_sauce;

// Finds a SAUCE record (and its comment block) at the end of data[0..size):
// fills out (out.present false if none) and returns the number of bytes
// before it (before the SUB byte when one precedes it); size when there is
// none. 128 bytes that end in SUB are no record (the end of a picture
// whose text holds SAUCE00). A comment block that the record counts but that is not there is
// taken as absent: the record alone is kept.
std::size_t sauce_split(const std::uint8_t* data, std::size_t size, Sauce& out);

// The bytes written after the picture's SUB: comment block and record, with
// FileSize set to file_size and the comment count to the lines held. None
// when s holds no record.
std::vector<std::uint8_t> sauce_bytes(const Sauce& s, std::uint32_t file_size);

// A fresh record for an 80-column ANSI picture: blank title, author, group
// and date, no comments, no flags.
void sauce_make(Sauce& s);

// The iCE flag (non-blink mode) of the record; false when there is none.
bool sauce_ice(const Sauce& s);
// Sets or clears it; a record that is not present is left absent.
void sauce_set_ice(Sauce& s, bool on);
