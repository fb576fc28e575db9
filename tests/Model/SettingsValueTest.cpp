// Values read back from the settings file, which a person may have edited: what is not a finite
// number or a Boolean counts as absent, and the reboot flag reads absent as false.
#include "StoreFixture.h"

#include "Model/DriverRebootFlag.h"
#include "Model/SettingsValue.h"

#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

class SettingsValueTest : public StoreFixture { };

TEST_F(SettingsValueTest, OnlyFiniteNumbersAndBooleansAreRead)
{
    struct Case {
        QVariant stored;
        std::optional<double> number;
        std::optional<bool> flag;
    };
    const Case cases[] = {
        { QVariant(), std::nullopt, std::nullopt },
        { 244.0, 244.0, true },
        { QString("300"), 300.0, true },
        { QString("0"), 0.0, false },
        { QString("nan"), std::nullopt, std::nullopt },
        { QString("inf"), std::nullopt, std::nullopt },
        { QString("-inf"), std::nullopt, std::nullopt },
        { QString("1e999"), std::nullopt, std::nullopt },
        { QString("wide"), std::nullopt, std::nullopt },
        { QString(""), std::nullopt, std::nullopt },
        { QString("true"), std::nullopt, true },
        { QString("FALSE"), std::nullopt, false },
        { true, std::nullopt, true },
        { false, std::nullopt, false },
    };
    for (const auto& c : cases) {
        const std::string shown = c.stored.toString().toStdString();
        EXPECT_EQ(SettingsValue::finiteNumber(c.stored), c.number) << shown;
        EXPECT_EQ(SettingsValue::boolean(c.stored), c.flag) << shown;
    }
}

TEST_F(SettingsValueTest, RebootFlagWrittenByHandReadsAsAbsentUnlessItIsABoolean)
{
    const char* key = "bn_16ch_reboot_needed";
    for (const auto& [stored, read] :
        std::vector<std::pair<QVariant, bool>> { { QString("yes please"), false }, { QString("nan"), false },
            { QString("true"), true }, { QString("1"), true } }) {
        QSettings().setValue(key, stored);
        EXPECT_EQ(DriverRebootFlag::stored(), read) << stored.toString().toStdString();
    }
    DriverRebootFlag::store(true);
    EXPECT_TRUE(DriverRebootFlag::stored());
    QSettings().remove(key);
    EXPECT_FALSE(DriverRebootFlag::stored());
}

// The settings file Qt replaces keeps its permission bits, and its owner and group where the
// process may give them (here as the administrator).
TEST_F(SettingsValueTest, TheSettingsFileKeepsItsPermissionsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the administrator can make files of another user";
    DriverRebootFlag::store(false);
    const std::string file = QSettings().fileName().toStdString();
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    DriverRebootFlag::store(true);
    struct stat info { };
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(DriverRebootFlag::stored());
}
