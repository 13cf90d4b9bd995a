/*
 * Turns Header and Record values into packet bytes in a std::string. EncodePacket writes the
 * header, then each record in order; a record is its fixed header, its strings, its two address
 * lists and its text. The Append functions grow the string, so call order is the layout, while the
 * Put functions overwrite bytes already there. Lengths and counts can be set to disagree with the
 * data, which gives malformed packets.
 */
#include "packet_builder.h"

#include <cstdio>

namespace packet_builder {

void AppendLe16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void AppendLe32(std::string& out, std::uint32_t value) {
  // Low byte first: 0x12345678 goes out as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8) {
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// The string is not grown and offsets are not checked: offset + 1 must already lie inside it.
void PutLe16(std::string& out, std::size_t offset, std::uint16_t value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>(value >> 8);
}

void PutLe32(std::string& out, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    out[offset + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

void AppendAddress(std::string& out, const Address& address) {
  AppendLe16(out, address.zone);
  AppendLe16(out, address.net);
  AppendLe16(out, address.node);
  AppendLe16(out, address.point);
}

namespace {

// A fixed field: length byte, text cut to size - 1, zero bytes behind it.
void AppendFixedText(std::string& out, const std::string& text, std::size_t size) {
  // The field takes exactly size bytes, and size must be at least 1. With size 9, "hubpass"
  // becomes 7, its seven characters and one zero.
  std::size_t length = text.size() < size - 1 ? text.size() : size - 1;
  out.push_back(static_cast<char>(length));
  out.append(text, 0, length);
  out.append(size - 1 - length, '\0');
}

}  // namespace

// A count of zero or less gives an empty list; past 65535 the node number wraps.
std::vector<Address> NumberedAddresses(std::uint16_t zone, int count) {
  std::vector<Address> list;
  for (int i = 1; i <= count; ++i) {
    list.push_back({zone, zone, static_cast<std::uint16_t>(i), 0});
  }
  return list;
}

// The fields add up to 126 bytes, the default mainHeaderLen, but both lengths are written as
// given.
std::string EncodeHeader(const Header& header) {
  std::string out;
  AppendLe16(out, header.mainHeaderLen);
  AppendLe16(out, header.subHeaderLen);
  AppendAddress(out, header.origAddr);
  AppendFixedText(out, header.origDomain, 31);
  AppendAddress(out, header.destAddr);
  AppendFixedText(out, header.destDomain, 31);
  AppendFixedText(out, header.password, 9);
  AppendFixedText(out, header.productName, 31);
  AppendLe16(out, header.pktVersionMajor);
  AppendLe16(out, header.pktVersionMinor);
  return out;
}

std::string EncodeMessageHeader(const Record& record) {
  std::string out;
  AppendAddress(out, record.origAddr);
  AppendAddress(out, record.destAddr);
  AppendAddress(out, record.writtenAddr);
  AppendLe16(out, record.year);
  for (std::uint8_t byte : {record.dateByte1, record.dateByte2, record.hour, record.timeByte1,
                            record.timeByte2, record.timeByte3, record.f, record.r, record.g}) {
    out.push_back(static_cast<char>(byte));
  }
  auto count = [](long long claimed, std::size_t actual) {
    // Zero is a real claim; only negative values fall back to the actual size. A seenByCount of
    // 65535 writes FF FF, whatever the list holds.
    return claimed >= 0 ? static_cast<unsigned long long>(claimed) : actual;
  };
  AppendLe16(out, static_cast<std::uint16_t>(count(record.seenByCount, record.seenBys.size())));
  AppendLe16(out, static_cast<std::uint16_t>(count(record.pathCount, record.paths.size())));
  AppendLe32(out, static_cast<std::uint32_t>(count(record.textBytes, record.text.size())));
  return out;
}

std::string EncodeRecord(const Record& record) {
  std::string out = EncodeMessageHeader(record);
  for (const std::string& s : record.strings) {
    // A single length byte, hence the limit of 255.
    out.push_back(static_cast<char>(s.size()));
    out += s;
  }
  for (const Address& a : record.seenBys) AppendAddress(out, a);
  for (const Address& a : record.paths) AppendAddress(out, a);
  out += record.text;
  return out;
}

std::string EncodePacket(const Header& header, const std::vector<Record>& records) {
  std::string out = EncodeHeader(header);
  for (const Record& record : records) out += EncodeRecord(record);
  return out;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose flushes buffered bytes, so a write error may show only here. It comes first so that the
  // file is closed even after a short write.
  return std::fclose(file) == 0 && ok;
}

}  // namespace packet_builder
