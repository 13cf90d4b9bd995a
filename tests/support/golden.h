#ifndef TARNWICK_TESTS_SUPPORT_GOLDEN_H_
#define TARNWICK_TESTS_SUPPORT_GOLDEN_H_

// Expected dump text of the packet builder's default header and default
// record, to be put together with the lines a test is about.

#include <cstddef>
#include <string>

namespace test_support {

// packet_builder::Header{}
inline const std::string kHeaderBlock = R"(   MainHeaderLen:    126
   SubHeaderLen:     43
   OrigAddr:         2:5020/1042
   OrigDomain:       fidonet
   DestAddr:         2:5020/0
   DestDomain:       fidonet
   Password:         
   ProductName:      mkpkt
   PktVersionMajor:  2
   PktVersionMinor:  2
)";

// The header block of packet_builder::Record{}.
inline const std::string kRecordBlock = R"(   OrigAddr:      1:100/7.3
   DestAddr:      1:100/1
   WrittenAddr:   1:100/7
   Year:          1998 12 31
   Hour:          23 59 58 0
   Attributes:    F=21 R=02 G=05
   F.IsKillSent:  1
   R.IsHold:      1
   G.IsLocal:     1
   G.IsPrivate:   1
   ReplyTo:   1   ''
   MsgId:     1   ''
   MsgFrom:   6   'Sysop'
   MsgTo:     4   'All'
   MsgSubj:   5   'Test'
   EchoArea:  1   ''
   ---
   Header size:   43 2bh
   String size:   18 12h
   SeenBys:       n=7 size=56 38h
   Paths:         n=2 size=16 10h
   TextBytes:     7 7h
   Total size:    140 8Ch
)";

// The address lists of packet_builder::Record{}.
inline const std::string kRecordLists = R"(
SeenBys:
   1:100/1 1:100/2 1:100/3 1:100/4 1:100/5
   1:100/6 1:100/7

Paths:
   1:100/7.3 1:100/1
)";

// The text of packet_builder::Record{} with -t.
inline const std::string kRecordText = "\nMessage text:\n\nHi all<cr>\n";

// The block of packet_builder::Record{} up to its list and text sizes.
inline const std::string kRecordBlockTop = kRecordBlock.substr(0, kRecordBlock.find("   SeenBys:"));

inline std::string Xs(std::size_t count) { return std::string(count, 'x'); }

// A text of n bytes of 'x' as rendered with -t: chunks of 1000, each in
// lines of 86 and the rest.
inline std::string RenderedXs(std::size_t n) {
  std::string lines;
  for (std::size_t chunkStart = 0; chunkStart < n; chunkStart += 1000) {
    std::size_t chunk = n - chunkStart < 1000 ? n - chunkStart : 1000;
    for (std::size_t at = 0; at < chunk; at += 86) {
      lines += Xs(chunk - at < 86 ? chunk - at : 86) + "\n";
    }
  }
  return lines;
}

inline std::string Reading(const std::string& path) { return "\nReading packet " + path + "\n\n"; }

inline std::string MessageAt(const std::string& offsets) {
  return "\nMessage at " + offsets + "\n\n";
}

}  // namespace test_support

#endif  // TARNWICK_TESTS_SUPPORT_GOLDEN_H_
