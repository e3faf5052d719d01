// Every corpus file that Pillow or netpbm can read must come out of our decoder with the same
// pixels; files they all refuse must fail cleanly in ours too.
#include "CodecTestSupport.h"
#include "nconv/PcxDecoder.h"
#include "nconv/PcxEncoder.h"
#include "nconv/Quantize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace codectest;

// Files whose colours we decide differently from both reference decoders, on purpose: they
// are CGA screen captures whose header holds the video mode and two control bytes, not RGB
// entries, and no reference decoder implements that. The shapes must still agree.
const std::vector<std::string> kCgaCaptures = {"CGA_RGBI.PCX", "CGA_TST1.PCX"};

std::vector<fs::path> corpusFiles(const fs::path& corpus) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus / "pcx")) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// True when b's colour at each pixel follows from a's: the same pixels with other colours
// (b may also give two of a's colours the same value, as a header read as RGB entries does).
bool coloursFollow(const Bytes& a, const Bytes& b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::map<std::uint32_t, std::uint32_t> mapping;
    for (std::size_t i = 0; i + 2 < a.size(); i += 3) {
        const std::uint32_t ka = (a[i] << 16u) | (a[i + 1] << 8u) | a[i + 2];
        const std::uint32_t kb = (b[i] << 16u) | (b[i + 1] << 8u) | b[i + 2];
        if (mapping.emplace(ka, kb).first->second != kb) {
            return false;
        }
    }
    return true;
}

// A reference "reads" a file only when it gives a full picture: netpbm turns some malformed
// files into short output instead of refusing them.
bool fullPicture(const std::optional<Bytes>& dump, const nconv::PcxInfo& info) {
    return dump.has_value() && dump->size() == std::size_t{info.width} * info.height * 3;
}

Bytes interleaveRgba(const nconv::DecodedPcx& decoded) {
    Bytes rgba;
    for (std::size_t i = 0; i < decoded.alpha.size(); ++i) {
        rgba.insert(rgba.end(), {decoded.rgb.pixels[i * 3], decoded.rgb.pixels[i * 3 + 1],
                                 decoded.rgb.pixels[i * 3 + 2], decoded.alpha[i]});
    }
    return rgba;
}

TEST(PcxCorpus, DecodesLikeTheReferenceDecoders) {
    const auto corpus = corpusDir();
    CODECTEST_REQUIRE(corpus.has_value(), "corpus (VANTOREL_CORPUS_DIR)");
    const std::vector<fs::path> files = corpusFiles(*corpus);
    const auto references = decodeWithReferences(files);
    CODECTEST_REQUIRE(references.has_value(), "Pillow, netpbm and ImageMagick");
    int compared = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = files[i].filename().string();
        const ReferenceDecodes& ref = (*references)[i];
        const Bytes file = *readFile(files[i]);
        const nconv::DecodedPcx decoded = nconv::decodePcx(file);
        const bool referenceReads =
            fullPicture(ref.pillow, decoded.info) || fullPicture(ref.netpbm, decoded.info);
        if (!decoded.ok()) {
            EXPECT_FALSE(referenceReads) << name << ": " << nconv::pcxErrorMessage(decoded.error)
                                         << ", but a reference reads it";
            continue;
        }
        ++compared;
        if (!decoded.alpha.empty()) {
            // Only ImageMagick reads the fourth plane as opacity, as we do.
            EXPECT_EQ(ref.magickRgba, interleaveRgba(decoded)) << name;
            continue;
        }
        const Bytes ours = nconv::toRgb(decoded).pixels;
        if (std::find(kCgaCaptures.begin(), kCgaCaptures.end(), name) != kCgaCaptures.end()) {
            ASSERT_TRUE(ref.netpbm.has_value()) << name;
            EXPECT_TRUE(coloursFollow(ours, *ref.netpbm)) << name;
            continue;
        }
        if (!referenceReads) {
            continue; // Only ours and maybe ImageMagick read it; nothing to hold it against.
        }
        EXPECT_TRUE(ours == ref.pillow || ours == ref.netpbm)
            << name << " differs from every reference that reads it";
    }
    EXPECT_GT(compared, 60);
}

TEST(PcxCorpus, ReducedCopiesReadBackExactlyEverywhere) {
    const auto corpus = corpusDir();
    CODECTEST_REQUIRE(corpus.has_value(), "corpus (VANTOREL_CORPUS_DIR)");
    TempDir dir;
    std::vector<fs::path> written;
    std::vector<Bytes> expected;
    for (const fs::path& source : corpusFiles(*corpus)) {
        const nconv::DecodedPcx decoded = nconv::decodePcx(*readFile(source));
        if (!decoded.ok()) {
            continue;
        }
        for (const int colours : {4, 16}) {
            nconv::QuantizeOptions options;
            options.maxColors = colours;
            const nconv::IndexedImage reduced = nconv::quantize(nconv::toRgb(decoded), options);
            const fs::path path = dir.path() / (std::to_string(written.size()) + ".pcx");
            writeFile(path, nconv::encodePcx(reduced));
            written.push_back(path);
            expected.push_back(toRgb(reduced));
        }
    }
    const auto references = decodeWithReferences(written);
    CODECTEST_REQUIRE(references.has_value(), "Pillow, netpbm and ImageMagick");
    for (std::size_t i = 0; i < written.size(); ++i) {
        const ReferenceDecodes& ref = (*references)[i];
        EXPECT_EQ(ref.pillow, expected[i]) << written[i] << " in Pillow";
        EXPECT_EQ(ref.netpbm, expected[i]) << written[i] << " in netpbm";
        EXPECT_EQ(ref.magickRgb, expected[i]) << written[i] << " in ImageMagick";
    }
}

} // namespace
