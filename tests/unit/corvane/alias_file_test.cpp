#include "corvane/alias_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "corvane_folder.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using testing_support::ReadWholeFile;

// The bytes of an alias file: the header, then each record's two zero-filled 180-byte fields.
std::string AliasFile(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string file("v1.0 Corvane Alias File.\r\n\x1A", 27);
    file.append(101, '\0');
    for (const auto& [alias, address] : records) {
        file += alias + std::string(180 - alias.size(), '\0');
        file += address + std::string(180 - address.size(), '\0');
    }
    return file;
}

TEST(AliasRecords, FieldsEndAtTheirFirstZeroOrFillAll180Bytes) {
    const std::string full(180, 'a');
    const std::string file = AliasFile({{"info", "alice@example.test"}, {full, "x=y"}});
    ASSERT_EQ(file.size(), 128u + 2 * 360u);
    Lines lines;
    ASSERT_TRUE(corvane::ParseAliasRecords(file, lines));
    EXPECT_EQ(lines, (Lines{"info=alice@example.test", full + "=x=y"}));
    // Written back from the lines the file is the same, byte for byte: the address is what
    // follows the first "=", and a longer field is cut to 180.
    EXPECT_EQ(corvane::AliasFileBytes(lines), file);
    EXPECT_EQ(corvane::AliasFileBytes({full + "b=x=y"}), AliasFile({{full, "x=y"}}));
    EXPECT_EQ(corvane::AliasFileBytes({}), "");
}

TEST(AliasRecords, ShortAndCutFiles) {
    const std::string one = AliasFile({{"info", "alice"}});
    struct Case {
        std::string file;
        bool ok;
        Lines lines;
    };
    const Case cases[] = {
        {"", true, {}},
        {one.substr(0, 487), true, {}},  // shorter than a header and one record
        {one, true, {"info=alice"}},
        {one + std::string(179, 'x'), true, {"info=alice"}},   // a tail shorter than a field is no record
        {one + std::string(180, 'x'), false, {"info=alice"}},  // an alias without its address
        {one + std::string(359, 'x'), false, {"info=alice"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.size());
        Lines lines;
        EXPECT_EQ(corvane::ParseAliasRecords(c.file, lines), c.ok);
        EXPECT_EQ(lines, c.lines);
    }
}

class AliasCreation : public corvane_testing::CorvaneFolder {
protected:
    AliasCreation() { settings_.AliasFile = (temp_.path() / "ALIAS.DAT").string(); }

    std::string Live() const { return ReadWholeFile(temp_.path() / "ALIAS.DAT"); }
    bool Create(std::string_view alias, std::string_view address) {
        return corvane::CreateAlias(context_, settings_, alias, address);
    }
};

TEST_F(AliasCreation, TheNewAliasJoinsTheSortedListAndTheOldFileIsKept) {
    const std::string old_file =
        AliasFile({{"beta", "b@x"}, {"Delta", "d@x"}, {"BETA", "B@X"}, {"delta", "dup@x"}});
    temp_.Write("ALIAS.DAT", old_file);
    ASSERT_TRUE(Create("  Charlie\t", " c@x "));
    // Sorted without regard to case; of two records equal without regard to case the first stays.
    EXPECT_EQ(Live(), AliasFile({{"beta", "b@x"}, {"Charlie", "c@x"}, {"Delta", "d@x"}, {"delta", "dup@x"}}));
    EXPECT_EQ(ReadWholeFile(temp_.path() / "alias.bak"), old_file);
    EXPECT_EQ(session_.Lines().back(), "New alias   Charlie%09 created");
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "alias.new"));
}

TEST_F(AliasCreation, AliasesHoldingAnEqualsSignKeepTheirRecords) {
    // The lines join alias and address with "=", so an alias holding one cannot be told from its
    // line; the records it came from are written back as they were.
    const std::string long_address(180, 'x');
    temp_.Write("ALIAS.DAT", AliasFile({{"bounce=list", long_address}, {"info", "alice"}}));
    ASSERT_TRUE(Create("sales=eu", "bob"));
    EXPECT_EQ(Live(), AliasFile({{"bounce=list", long_address}, {"info", "alice"}, {"sales=eu", "bob"}}));
    // Only the whole alias names an existing one.
    ASSERT_TRUE(Create("bounce", "carol"));
    EXPECT_FALSE(Create("SALES=EU", "dave"));
}

TEST_F(AliasCreation, AControlCharacterInsideAnAliasOrItsAddressWritesNothing) {
    const std::string old_file = AliasFile({{"info", "alice"}});
    temp_.Write("ALIAS.DAT", old_file);
    EXPECT_FALSE(Create("sales\r\nx", "bob"));
    EXPECT_FALSE(Create("sales", "b\x01ob"));
    EXPECT_EQ(Live(), old_file);
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "alias.bak"));
}

TEST_F(AliasCreation, AnAliasThatExistsInAnyCaseIsRefused) {
    const std::string old_file = AliasFile({{"Info", "alice"}});
    temp_.Write("ALIAS.DAT", old_file);
    EXPECT_FALSE(Create(" INFO ", "bob"));
    EXPECT_EQ(session_.Lines().back(), "Alias error, alias INFO already exists");
    EXPECT_EQ(Live(), old_file);
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "alias.bak"));
}

TEST_F(AliasCreation, AFileTooShortForARecordOrMissingGivesAFileOfTheNewOneAlone) {
    temp_.Write("ALIAS.DAT", AliasFile({{"info", "alice"}}).substr(0, 487));
    ASSERT_TRUE(Create("sales", "bob"));
    EXPECT_EQ(Live(), AliasFile({{"sales", "bob"}}));
    EXPECT_EQ(ReadWholeFile(temp_.path() / "alias.bak").size(), 487u);

    std::filesystem::remove_all(temp_.path() / "ALIAS.DAT");
    ASSERT_TRUE(Create("sales", "bob"));
    EXPECT_EQ(Live(), AliasFile({{"sales", "bob"}}));
}

TEST_F(AliasCreation, ADamagedOrUnreachableFileIsNeverRewritten) {
    const std::string damaged = AliasFile({{"info", "alice"}}) + std::string(200, 'x');
    temp_.Write("ALIAS.DAT", damaged);
    EXPECT_FALSE(Create("sales", "bob"));
    EXPECT_EQ(Live(), damaged);
    EXPECT_NE(session_.Lines().back().find("is damaged; alias sales not created"), std::string::npos);

    settings_.AliasFile = (temp_.path() / "missing" / "ALIAS.DAT").string();
    EXPECT_FALSE(Create("sales", "bob"));
    EXPECT_EQ(session_.Lines().back(), "Unable to copy alias file; alias sales not created");
    settings_.AliasFile.clear();
    EXPECT_FALSE(Create("sales", "bob"));
    EXPECT_EQ(session_.Lines().back(), "Unable to copy alias file; alias sales not created");
}

}  // namespace
