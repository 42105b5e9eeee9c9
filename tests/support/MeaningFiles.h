#pragma once
// Small WordNet and dictd databases written by the tests and the fuzzer:
// the files in the formats the meaning readers take, built from a few
// senses and entries.

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>
#include <zlib.h>

struct TWordNetSense {
    // WordNet's form: lower case, '_' between words.
    std::string Lemma;
    std::string Gloss;
};

struct TWordNetPart {
    std::string Index;
    std::string Data;
};

// index.<part> and data.<part> for senses of one part of speech (ssType
// 'n', 'v', 'a' or 'r'): every sense a synset of its own, a lemma's senses
// in the order given, the index sorted by lemma.
inline TWordNetPart WordNetPart(char ssType, const std::vector<TWordNetSense>& senses) {
    TWordNetPart part;
    part.Data = "  1 A licence line, as the real files start with.  \n";
    part.Index = "  1 A licence line, as the real files start with.  \n";
    std::map<std::string, std::vector<std::size_t>> offsets;
    for (const TWordNetSense& sense : senses) {
        char offset[16];
        std::snprintf(offset, sizeof offset, "%08zu", part.Data.size());
        offsets[sense.Lemma].push_back(part.Data.size());
        part.Data += std::string(offset) + " 05 " + ssType + " 01 " + sense.Lemma + " 0 000 | " +
                     sense.Gloss + "  \n";
    }
    for (const auto& [lemma, list] : offsets) {
        part.Index += lemma + " " + ssType + " " + std::to_string(list.size()) + " 0 " +
                      std::to_string(list.size()) + " 0";
        for (const std::size_t offset : list) {
            char text[16];
            std::snprintf(text, sizeof text, " %08zu", offset);
            part.Index += text;
        }
        part.Index += "  \n";
    }
    return part;
}

// A number in dictd's base 64.
inline std::string DictdNumber(std::uint64_t value) {
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    do {
        text.insert(text.begin(), Digits[value % 64]);
        value /= 64;
    } while (value != 0);
    return text;
}

struct TDictdEntry {
    std::string Headword;
    std::string Text;
};

struct TDictdFiles {
    // The index lines in the order of the entries given.
    std::string Index;
    // The entries' text, one after the other.
    std::string Text;
};

inline TDictdFiles DictdFiles(const std::vector<TDictdEntry>& entries) {
    TDictdFiles files;
    for (const TDictdEntry& entry : entries) {
        files.Index += entry.Headword + "\t" + DictdNumber(files.Text.size()) + "\t" +
                       DictdNumber(entry.Text.size()) + "\n";
        files.Text += entry.Text;
    }
    return files;
}

// text as a dictzip file: chunks of chunkLength bytes, each compressed to
// a full flush, their sizes in the header's RA field.
inline std::string DictzipBytes(std::string_view text, unsigned chunkLength) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::vector<std::uint16_t> sizes;
    std::string body;
    for (std::size_t pos = 0; pos < text.size(); pos += chunkLength) {
        const std::string_view chunk = text.substr(pos, chunkLength);
        const bool last = pos + chunkLength >= text.size();
        std::string out(deflateBound(&stream, chunk.size()) + 64, '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
        stream.avail_in = static_cast<uInt>(chunk.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, last ? Z_FINISH : Z_FULL_FLUSH);
        out.resize(out.size() - stream.avail_out);
        sizes.push_back(static_cast<std::uint16_t>(out.size()));
        body += out;
    }
    deflateEnd(&stream);
    const auto le16 = [](std::string& bytes, std::size_t value) {
        bytes += static_cast<char>(value & 0xff);
        bytes += static_cast<char>(value >> 8 & 0xff);
    };
    std::string file = {'\x1f', '\x8b', 8, 4, 0, 0, 0, 0, 2, 3};
    le16(file, 4 + 6 + 2 * sizes.size());
    file += "RA";
    le16(file, 6 + 2 * sizes.size());
    le16(file, 1);
    le16(file, chunkLength);
    le16(file, sizes.size());
    for (const std::uint16_t size : sizes) {
        le16(file, size);
    }
    file += body;
    // The gzip trailer (CRC and length) is not read; zeros do.
    file += std::string(8, '\0');
    return file;
}
