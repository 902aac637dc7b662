// Values set in an INI file object reach the file only when it is saved, in
// one write.

#include "io/IniFile.h"

#include "FileTestSupport.h"

namespace sorrelby {
namespace {

using testing::inodeOf;
using testing::readBytes;
using testing::TempDirTest;
using testing::writeBytes;

class IniFileSaveTest : public TempDirTest {
protected:
    QString file = path("sorrelby.ini");
};

TEST_F(IniFileSaveTest, SetValuesAreReadAtOnceAndWrittenBySaveInOneWrite)
{
    const QByteArray before = "; mine\n[A]\nk=1\n";
    writeBytes(file, before);
    const ino_t inode = inodeOf(file);
    {
        IniFile ini(file);
        ini.setInteger("A", "k", 2);
        ini.setFloat("B", "x", 0.5);
        EXPECT_EQ(ini.readInteger("a", "K", 0), 2);
        EXPECT_EQ(ini.readFloat("B", "x", 0), 0.5);
        EXPECT_EQ(readBytes(file), before);

        ini.save();
        EXPECT_EQ(readBytes(file), "; mine\n[A]\nk=2\n\n[B]\nx=0.5\n");
        const ino_t saved = inodeOf(file);
        EXPECT_NE(saved, inode);
        ini.save();  // nothing set since
        EXPECT_EQ(inodeOf(file), saved);

        ini.setInteger("A", "k", 3);
        ini.writeInteger("A", "j", 4);  // a write takes the values set before with it
        EXPECT_EQ(readBytes(file), "; mine\n[A]\nk=3\nj=4\n\n[B]\nx=0.5\n");
    }
    {
        IniFile ini(file);
        ini.setInteger("A", "k", 5);
    }  // released without save: nothing written
    EXPECT_EQ(IniFile(file).readInteger("A", "k", 0), 3);
}

} // namespace
} // namespace sorrelby
