/*
 * Takes a SAUCE record and its comment block off the end of a picture's bytes, holds them in a
 * Sauce, and lays them out again for writing. The record is kept as raw bytes, so fields that no
 * function here touches go back out as they were read. The present flag governs the rest: without
 * it sauce_bytes gives nothing and the iCE calls have no effect.
 */
#include "files/sauce.h"

#include <cstring>

#include "core/state.h"

Sauce picture_sauce;

static void reset_sauce() { std::memset(&picture_sauce, 0, sizeof picture_sauce); }
ZEB_REGISTER_RESET(reset_sauce);

namespace {

constexpr std::uint8_t kSub = 0x1A;
constexpr char kRecordId[] = "SAUCE00";
constexpr char kCommentId[] = "COMNT";

// The record's text fields: Title, Author, Group (35, 20, 20 bytes), then
// the Date, CCYYMMDD.
constexpr std::size_t kTextStart = 7;
constexpr std::size_t kDateEnd = 90;

}  // namespace

std::size_t sauce_split(const std::uint8_t* data, std::size_t size, Sauce& out) {
  out.present = false;
  out.comment_lines = 0;
  if (size < SAUCE_RECORD_SIZE) return size;
  const std::uint8_t* rec = data + size - SAUCE_RECORD_SIZE;
  // A picture saved without a record ends in SUB; should its last 128
  // bytes start with the text SAUCE00, they are still picture. A record
  // ends in its font name, padded with NULs, never in SUB.
  if (std::memcmp(rec, kRecordId, sizeof kRecordId - 1) != 0 || rec[SAUCE_RECORD_SIZE - 1] == kSub) return size;
  out.present = true;
  std::memcpy(out.record, rec, SAUCE_RECORD_SIZE);
  std::size_t before = size - SAUCE_RECORD_SIZE;

  const int lines = rec[SAUCE_COMMENTS_AT];
  // Two comment lines make a block of 5 + 2 * 64 = 133 bytes; in a 1000-byte file the record
  // starts at 872 and the block at 739.
  const std::size_t block = SAUCE_COMMENT_ID_SIZE + static_cast<std::size_t>(lines) * SAUCE_COMMENT_SIZE;
  // The size test must come before memcmp: a count larger than the file can hold would point
  // before data.
  if (lines > 0 && before >= block &&
      std::memcmp(data + before - block, kCommentId, SAUCE_COMMENT_ID_SIZE) == 0) {
    out.comment_lines = lines;
    std::memcpy(out.comments, data + before - block + SAUCE_COMMENT_ID_SIZE, block - SAUCE_COMMENT_ID_SIZE);
    before -= block;
  }
  // Only one SUB is dropped; an earlier one stays part of the picture.
  if (before > 0 && data[before - 1] == kSub) --before;
  return before;
}

std::vector<std::uint8_t> sauce_bytes(const Sauce& s, std::uint32_t file_size) {
  if (!s.present) return {};
  const std::size_t lines = static_cast<std::size_t>(s.comment_lines);
  const std::size_t block = lines > 0 ? SAUCE_COMMENT_ID_SIZE + lines * SAUCE_COMMENT_SIZE : 0;
  std::vector<std::uint8_t> out(block + SAUCE_RECORD_SIZE);
  if (block > 0) {
    std::memcpy(out.data(), kCommentId, SAUCE_COMMENT_ID_SIZE);
    std::memcpy(out.data() + SAUCE_COMMENT_ID_SIZE, s.comments, lines * SAUCE_COMMENT_SIZE);
  }
  std::uint8_t* rec = out.data() + block;
  std::memcpy(rec, s.record, SAUCE_RECORD_SIZE);
  // Lowest byte first: 0x00012345 is stored as 45 23 01 00.
  for (int i = 0; i < 4; ++i) rec[SAUCE_FILE_SIZE_AT + i] = static_cast<std::uint8_t>(file_size >> (8 * i));
  // The stored count may name a block that sauce_split did not find, so it is replaced by the
  // lines really written.
  rec[SAUCE_COMMENTS_AT] = static_cast<std::uint8_t>(lines);
  return out;
}

void sauce_make(Sauce& s) {
  s.present = true;
  s.comment_lines = 0;
  std::memset(s.record, 0, SAUCE_RECORD_SIZE);
  std::memcpy(s.record, kRecordId, sizeof kRecordId - 1);
  std::memset(s.record + kTextStart, ' ', kDateEnd - kTextStart);
  s.record[SAUCE_DATA_TYPE_AT] = 1;  // character
  s.record[SAUCE_FILE_TYPE_AT] = 1;  // ANSi
  // The width's high byte is already 0 from the memset.
  s.record[SAUCE_TINFO1_AT] = 80;
}

bool sauce_ice(const Sauce& s) { return s.present && (s.record[SAUCE_FLAGS_AT] & SAUCE_FLAG_ICE) != 0; }

void sauce_set_ice(Sauce& s, bool on) {
  if (!s.present) return;
  if (on)
    s.record[SAUCE_FLAGS_AT] |= SAUCE_FLAG_ICE;
  else
    s.record[SAUCE_FLAGS_AT] &= static_cast<std::uint8_t>(~SAUCE_FLAG_ICE);
}
