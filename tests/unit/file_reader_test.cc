// The reading of a file aloud: the cut loop, the line rules, the decoding,
// the file name limits and failures, against tables and the literal loop.

#include "reader/file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <type_traits>
#include <utility>

#include "common/text.h"
#include "front/run_command.h"
#include "kit/fake_platform.h"
#include "oracle/literal_decoder.h"
#include "oracle/literal_reader.h"
#include "oracle/random_text.h"
#include "oracle/upper_casings.h"
#include "reader/existing_file.h"
#include "reader/sentence_cutter.h"
#include "speech/speak_text.h"

namespace voxira {
namespace {

using fakes::FakeFileSystem;
using fakes::FakePlatform;
using Chunks = std::vector<std::string>;

// The cutter's scanner refers to the cutter's own byte classes: a copied or
// moved cutter would read the classes of the one it came from, which may be
// gone by then.
static_assert(!std::is_copy_constructible_v<SentenceCutter>);
static_assert(!std::is_copy_assignable_v<SentenceCutter>);
static_assert(!std::is_move_constructible_v<SentenceCutter>);
static_assert(!std::is_move_assignable_v<SentenceCutter>);

class FileReaderTest : public ::testing::Test {
 protected:
  // Reads |contents| aloud as the file "f.txt", handed out |max_read| bytes
  // a read (0: as much as asked for), and returns what was spoken.
  Chunks ReadAloud(const std::string& contents, size_t max_read = 0) {
    FakePlatform f;
    f.files.AddFile("f.txt", contents).max_read = max_read;
    SpeakFile("f.txt", f.platform, f.speech);
    EXPECT_EQ(f.files.open_files, 0);
    return f.voices.spoken;
  }

  // The same through ReadFileAloud itself, with |upper_case| for the vowel
  // test.
  Chunks ReadAloudWith(const std::string& contents, oracle::UpperCasing upper_case,
                       size_t max_read = 0) {
    FakePlatform f;
    f.files.AddFile("f.txt", contents).max_read = max_read;
    Chunks spoken;
    ReadFileAloud("f.txt", f.files, upper_case, fakes::Cp1252Characters(),
                  [&](std::string_view chunk, TextEncoding) { spoken.emplace_back(chunk); });
    EXPECT_EQ(f.files.open_files, 0);
    return spoken;
  }

  FakePlatform fake;
};

TEST_F(FileReaderTest, WorkedExamplesOfTheCutLoop) {
  struct Case {
    std::string contents;
    Chunks spoken;
  } cases[] = {
      // The search after a cut goes on at byte p + 1 of what is left.
      {"One. Two. Three. Four. Five. Six.", {"\r\nOne.", " Two. Three.", " Four. Five. Six."}},
      // " How are you?" waits for the next line's search; "Fine." is what
      // is left at the end, and is spoken too.
      {"Hello world. How are you?\r\nFine.", {"\r\nHello world.", " How are you?", "\r\nFine."}},
      {"No sentence end at all", {"\r\nNo sentence end at all"}},
      // The blank line moves the cut back; the search after it starts beyond
      // the end of what is left.
      {"Title\r\n\r\nFirst line. More", {"\r\nTitle\r\n\r\n", "First line. More"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.contents));
    EXPECT_EQ(ReadAloud(c.contents), c.spoken);
  }
}

TEST_F(FileReaderTest, LineRules) {
  struct Case {
    std::string contents;
    Chunks spoken;
  } cases[] = {
      {"A.\r\nB.", {"\r\nA.", "\r\nB."}},
      {"A.\rB.", {"\r\nA.", "\r\nB."}},    // a lone CR ends a line too
      {"A.\rxB.", {"\r\nA.", "\r\nxB."}},  // the byte after CR starts the next line
      {"A.\nB.", {"\r\nA.", "\r\nB."}},    // one line; its LF becomes CR LF
      {"A.\r\n\r\nB.", {"\r\nA.", "\r\n\r\n", "B."}},
      {"Hi.\x1aNever read.", {"\r\nHi."}},  // 0x1A ends the text
      {"\x1aNever read.", {}},
      {"", {}},
      {"\r\n", {}},  // only blanks are left
      {" \t\r\n\r\n", {}},
      {std::string("A\0B.", 4), {std::string("\r\nA\0B.", 6)}},  // NUL is an ordinary byte
      {"\xe9t\xe9. Fin", {"\r\n\xe9t\xe9.", " Fin"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.contents));
    EXPECT_EQ(ReadAloud(c.contents), c.spoken);
    EXPECT_EQ(ReadAloud(c.contents, 1), c.spoken);  // one byte a read
  }
}

// The rules read the decoded text: a file in UTF-8, with or without its
// mark, or in UTF-16 of either order is read as the same UTF-8 text, cut
// where that text is cut; the line ends and 0x1A keep their meaning.
TEST_F(FileReaderTest, ReadsTheEncodingItsFirstBytesName) {
  const std::u16string text =
      u"Caf\u00e9 \u2014 \u201cok\u201d costs \u20ac5 today.\r\n"
      u"\u041f\u0440\u0438\u0432\u0435\u0442 \u043c\u0438\u0440. "
      u"\U0001F600 \u4f60\u597d\n\x1aNever read.";
  // "мир." closes a word without an ASCII vowel, as it would in cp1251.
  const Chunks spoken = {"\r\nCafé — “ok” costs €5 today.", "\r\nПривет мир. 😀 你好\r\n"};
  const std::string utf8 = "Café — “ok” costs €5 today.\r\nПривет мир. 😀 你好\n\x1aNever read.";
  for (const std::string& contents : {utf8, "\xEF\xBB\xBF" + utf8, oracle::Utf16File(text, false),
                                      oracle::Utf16File(text, true)}) {
    SCOPED_TRACE(testing::PrintToString(contents));
    EXPECT_EQ(ReadAloud(contents), spoken);
    EXPECT_EQ(ReadAloud(contents, 1), spoken);
    EXPECT_EQ(ReadAloud(contents, 3), spoken);
  }
  // A file that ends inside a character, or with a lone surrogate, still
  // gives every other character.
  EXPECT_EQ(ReadAloud(oracle::Utf16File(u"Ok. Caf\u00e9\xD800", false) + "x"),
            (Chunks{"\r\nOk.", " Café\xEF\xBF\xBD\xEF\xBF\xBD"}));
  // Files in the ANSI code page are read byte for byte as they stand.
  EXPECT_EQ(ReadAloud("Caf\xE9 \x97 \x93ok\x94. \xCF\xF0\xE8\xE2\xE5\xF2."),
            (Chunks{"\r\nCaf\xE9 \x97 \x93ok\x94.", " \xCF\xF0\xE8\xE2\xE5\xF2."}));
}

// A pipe may pause between its pieces for as long as its writer likes: its
// first piece decides how it is read, and a sentence in it is spoken before
// the next piece is read.
TEST_F(FileReaderTest, APipeIsDecidedOnItsFirstPiece) {
  FakePlatform f;
  fakes::FakeFileSystem::Entry& pipe = f.files.AddFile("f.txt", "One. Two. Caf\xC3\xA9.");
  pipe.arrives_over_time = true;
  std::vector<size_t> spoken_before_read;
  pipe.read_limit = [&] {
    spoken_before_read.push_back(f.voices.spoken.size());
    return size_t{5};
  };
  SpeakFile("f.txt", f.platform, f.speech);
  ASSERT_GE(spoken_before_read.size(), 2u);
  EXPECT_EQ(spoken_before_read[1], 1u) << "the first sentence waited for the next piece";
  // ASCII decided it: the rest is read as the code page's bytes.
  EXPECT_EQ(f.voices.spoken, (Chunks{"\r\nOne.", " Two. Caf\xC3\xA9."}));
  EXPECT_EQ(f.voices.encodings,
            (std::vector<TextEncoding>{TextEncoding::kAnsi, TextEncoding::kAnsi}));
}

TEST_F(FileReaderTest, ReadFailureKeepsWhatWasReadAndEndsTheReading) {
  FakePlatform f;
  f.files.AddFile("f.txt", "One. Two. Three.").fail_reads_after = 6;
  SpeakFile("f.txt", f.platform, f.speech);
  EXPECT_EQ(f.voices.spoken, (Chunks{"\r\nOne.", " T"}));
}

TEST_F(FileReaderTest, NamesWithWildcardsAreNeverOpened) {
  fake.files.AddFile("notes.txt", "Text.");
  EXPECT_TRUE(MatchesExistingFile("note*", fake.files));
  SpeakFile("note*", fake.platform, fake.speech);
  SpeakFile("notes.tx?", fake.platform, fake.speech);
  EXPECT_TRUE(fake.files.opened.empty());
  EXPECT_TRUE(fake.voices.spoken.empty());
}

TEST_F(FileReaderTest, LongNamesAreCutForTheSearchAndTheOpen) {
  const std::string name(300, 'n');
  fake.files.AddFile(name.substr(0, 256), "");
  EXPECT_TRUE(MatchesExistingFile(name, fake.files));
  EXPECT_EQ(fake.files.searched, std::vector<std::string>{name.substr(0, 256)});
  SpeakFile(name, fake.platform, fake.speech);
  EXPECT_EQ(fake.files.opened, std::vector<std::string>{name.substr(0, 255)});
}

TEST_F(FileReaderTest, FolderNameThatPassesTheTestSpeaksNothing) {
  fake.files.AddFile("dir/a.txt", "Text.");
  EXPECT_TRUE(MatchesExistingFile("dir/", fake.files));
  SpeakFile("dir/", fake.platform, fake.speech);
  EXPECT_TRUE(fake.voices.spoken.empty());
}

TEST_F(FileReaderTest, UnavailableSpeechDoesNotStopTheReading) {
  fake.voices.script.creation_fails = true;
  const std::string contents = "One. Two.\r\nThree.";
  fake.files.AddFile("f.txt", contents).max_read = 4;
  Chunks handed;
  std::vector<bool> results;
  ReadFileAloud(
      "f.txt", fake.files, [&](std::string* text) { fake.services.UpperCase(text); },
      fakes::Cp1252Characters(),
      [&](std::string_view chunk, TextEncoding encoding) {
        handed.emplace_back(chunk);
        results.push_back(SpeakText(chunk, encoding, fake.voices, fake.services, fake.speech));
      });
  // Every chunk is still cut and handed over, and the whole file is read.
  EXPECT_EQ(handed, (Chunks{"\r\nOne.", " Two.", "\r\nThree."}));
  EXPECT_EQ(results, (std::vector<bool>{false, false, false}));
  EXPECT_EQ(fake.files.bytes_read, contents.size());
  EXPECT_EQ(fake.voices.creation_attempts, 1);  // the first chunk latches the failure
  EXPECT_EQ(fake.files.open_files, 0);
}

// A pipe is read by the same rules as a file, and where its writer pauses
// with text waiting, that text is spoken as the end of a file would speak it;
// the rest is then read as a file of its own. A file never waits: the same
// bytes with the same pauses as a regular file read as they always have.
TEST_F(FileReaderTest, APipeIsSpokenWhereItsWriterPauses) {
  struct Case {
    const char* what;
    std::string contents;
    std::vector<size_t> pauses;
    Chunks from_pipe;
    Chunks from_file;
    int waits_run_out;
  };
  const Case cases[] = {
      {"progress lines without sentence ends",
       "Build step 1 finished\nBuild step 2 finished\n",
       {22},
       {"\r\nBuild step 1 finished\r\n", "\r\nBuild step 2 finished\r\n"},
       {"\r\nBuild step 1 finished\r\nBuild step 2 finished\r\n"},
       1},
      {"a pause in the middle of a sentence",
       "One. Two, three",
       {8},
       {"\r\nOne.", " Two", "\r\n, three"},
       {"\r\nOne.", " Two, three"},
       1},
      {"cuts before the pause and after it",
       "One. Two and\rthree. Four.",
       {13},
       {"\r\nOne.", " Two and", "\r\nthree.", " Four."},
       {"\r\nOne.", " Two and\r\nthree.", " Four."},
       1},
      {"a line end left waiting is not waited for",
       "Done.\nNext.",
       {6},
       {"\r\nDone.", "\r\nNext."},
       {"\r\nDone.", "\r\nNext."},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool pipe : {true, false}) {
      FakePlatform f;
      FakeFileSystem::Entry& entry = f.files.AddFile("f.txt", c.contents);
      entry.arrives_over_time = pipe;
      entry.pauses = c.pauses;
      Chunks spoken;
      ReadFileAloud(
          "f.txt", f.files, [](std::string* text) { UpperCaseAscii(text); },
          fakes::Cp1252Characters(),
          [&](std::string_view chunk, TextEncoding) { spoken.emplace_back(chunk); });
      EXPECT_EQ(spoken, pipe ? c.from_pipe : c.from_file) << (pipe ? "pipe" : "file");
      EXPECT_EQ(f.files.waits_run_out, pipe ? c.waits_run_out : 0);
      EXPECT_EQ(f.files.bytes_read, c.contents.size());
    }
  }
}

// A pipe that never pauses and never ends a sentence (yes | voxira
// /dev/stdin) is spoken 16 KiB at a time, every byte of it; a run of NUL
// bytes, which says nothing, is passed over the same way without a word, and
// the text behind it is heard.
TEST_F(FileReaderTest, APipeHoldsAtMostOnePieceOfText) {
  std::string yes;
  for (int i = 0; i < 100000; ++i) yes += "y\n";
  const std::string nuls = std::string(1 << 20, '\0') + "Hello there. The end.";
  for (const std::string* contents : {&std::as_const(yes), &nuls}) {
    FakePlatform f;
    f.files.AddFile("f.txt", *contents).arrives_over_time = true;
    Chunks spoken;
    ReadFileAloud(
        "f.txt", f.files, [](std::string* text) { UpperCaseAscii(text); },
        fakes::Cp1252Characters(),
        [&](std::string_view chunk, TextEncoding) { spoken.emplace_back(chunk); });
    size_t letters = 0;
    for (const std::string& chunk : spoken) {
      EXPECT_LE(chunk.size(), 16u * 1024);
      letters += static_cast<size_t>(std::count(chunk.begin(), chunk.end(), 'y'));
    }
    if (contents == &yes) {
      EXPECT_EQ(letters, 100000u);
      EXPECT_GT(spoken.size(), 12u);
    } else {
      // The NULs that came with the text are read with it, as spaces.
      ASSERT_EQ(spoken.size(), 2u);
      EXPECT_EQ(spoken[0].substr(spoken[0].size() - 12), "Hello there.");
      EXPECT_EQ(spoken[1], " The end.");
    }
    EXPECT_EQ(f.files.bytes_read, contents->size());
  }
}

// Random files of the bytes that matter to the reader.
std::string RandomFile(std::mt19937& random, size_t max_length) {
  static const std::vector<std::string> pieces = {
      "a",
      "e",
      "Hello",
      "st",
      "Mr",
      "J",
      "xyz",
      " ",
      " ",
      ".",
      ".",
      ". ",
      ":",
      "!",
      "?",
      "...",
      "(",
      "[",
      "{",
      ")",
      "\r",
      "\n",
      "\r\n",
      "\r\n\r\n",
      "\n\n",
      "\t",
      "3.14",
      "\x1a",
      std::string(1, '\0'),
      "\xe9",
      "\xff",
      "I see",
      " A. ",
      "i",
      "mi",
      "\xfd",
      "k\xfdr",
  };
  return oracle::RandomMix(random, pieces, max_length);
}

TEST_F(FileReaderTest, AgreesWithTheLiteralLoopOnRandomFiles) {
  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> read_size(0, 9);
  for (int i = 0; i < 4000; ++i) {
    const std::string contents = RandomFile(random, i % 10 == 0 ? 2000 : 120);
    const size_t max_read = read_size(random);
    ASSERT_EQ(ReadAloud(contents, max_read), oracle::ReadAloud(contents))
        << testing::PrintToString(contents) << " read " << max_read << " at a time";
  }
}

// The vowel test reads the upper-casing it is handed: under Turkish rules i
// upper-cases to 0xDD, no vowel, and dotless 0xFD to I, a vowel; Western
// capitals of accented letters are no vowels, as in ASCII.
TEST_F(FileReaderTest, TheReaderWithNonAsciiUpperCasing) {
  const oracle::UpperCasing ascii = UpperCaseAscii;
  const oracle::UpperCasing western = oracle::UpperCaseBytes<oracle::UpperWesternByte>;
  const oracle::UpperCasing turkish = oracle::UpperCaseBytes<oracle::UpperTurkishByte>;
  struct Case {
    const char* casing;
    oracle::UpperCasing upper;
    std::string contents;
    Chunks spoken;
  } cases[] = {
      {"ASCII", ascii, "Bir mi. Evet.", {"\r\nBir mi.", " Evet."}},
      {"Turkish", turkish, "Bir mi. Evet.", {"\r\nBir mi. Evet."}},
      {"ASCII", ascii, "Bu k\xfdr. Son.", {"\r\nBu k\xfdr. Son."}},
      {"Turkish", turkish, "Bu k\xfdr. Son.", {"\r\nBu k\xfdr.", " Son."}},
      // A long word, whose opener lies further back.
      {"ASCII",
       ascii,
       "O (mmmmmmmmmmmmmmmmmmmmmi. Ok.",
       {"\r\nO (mmmmmmmmmmmmmmmmmmmmmi.", " Ok."}},
      {"Turkish",
       turkish,
       "O (mmmmmmmmmmmmmmmmmmmmmi. Ok.",
       {"\r\nO (mmmmmmmmmmmmmmmmmmmmmi. Ok."}},
      {"Western", western, "Le th\xe9. Oui.", {"\r\nLe th\xe9. Oui."}},
      {"Western", western, "Un caf\xe9. Bon.", {"\r\nUn caf\xe9.", " Bon."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.casing) + " " + testing::PrintToString(c.contents));
    EXPECT_EQ(ReadAloudWith(c.contents, c.upper), c.spoken);
    EXPECT_EQ(ReadAloudWith(c.contents, c.upper, 1), c.spoken);
    EXPECT_EQ(oracle::ReadAloud(c.contents, c.upper), c.spoken);
  }
  // On random files and long ones the reader agrees with the literal loop
  // under each upper-casing.
  std::mt19937 random(1254);
  std::uniform_int_distribution<size_t> read_size(0, 9);
  std::string long_text;
  while (long_text.size() < 200 * 1024)
    long_text += RandomFile(random, 80) + " mi. k\xfdr. Ok.\r\n";
  for (const oracle::NamedUpperCasing& casing : oracle::kUpperCasings) {
    SCOPED_TRACE(casing.name);
    for (int i = 0; i < 1500; ++i) {
      const std::string contents = RandomFile(random, i % 10 == 0 ? 1000 : 120);
      const size_t max_read = read_size(random);
      ASSERT_EQ(ReadAloudWith(contents, casing.upper, max_read),
                oracle::ReadAloud(contents, casing.upper))
          << testing::PrintToString(contents) << " read " << max_read << " at a time";
    }
    EXPECT_EQ(ReadAloudWith(long_text, casing.upper), oracle::ReadAloud(long_text, casing.upper));
  }
}

TEST_F(FileReaderTest, AgreesWithTheLiteralLoopOnLongTexts) {
  std::mt19937 random(7);
  // Prose long enough for the pending text to be compacted many times.
  std::string prose;
  while (prose.size() < 300 * 1024) prose += RandomFile(random, 80) + ". Next one.\r\n";
  // One line of sentences joined by lone LFs, and a long line with no end.
  std::string lf_line;
  while (lf_line.size() < 100 * 1024) lf_line += "A sentence of words.\nAnd (st. J. more)\n";
  const std::string no_end(200 * 1024, 'w');
  // Short lines, each a chunk of its own, over several reads: the pending
  // text is compacted between two lines of one read.
  std::string short_lines;
  for (int k = 1; short_lines.size() < 200 * 1024; ++k) {
    short_lines += "Line " + std::to_string(k) + " is here.\r\n";
  }
  // Abbreviations whose opener, the space before a blank line, goes with the
  // cut that the blank line moves back: they then end a sentence, also
  // after the cut text has been dropped.
  std::string cut_openers;
  while (cut_openers.size() < 200 * 1024) cut_openers += "Hi \r\n\r\nMr. Ok. x\r\n";
  for (const std::string* contents :
       std::vector<const std::string*>{&prose, &lf_line, &no_end, &short_lines, &cut_openers}) {
    EXPECT_EQ(ReadAloud(*contents), oracle::ReadAloud(*contents));
  }
}

}  // namespace
}  // namespace voxira
