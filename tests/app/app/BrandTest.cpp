/*
 * Checks how a Brand is read from JSON text, which texts it derives from its fields, and which
 * images it finds in a folder. Parsing is compared as whole objects against a table, while the
 * image checks use temporary folders that are deleted when the test ends.
 */
#include "app/app/Brand.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using ondel::app::Brand;

TEST(Brand, ReadsItsEightKeysAndVoidsTheFileOnAKeyOfAnotherKind) {
    struct Case { const char* name; QByteArray text; Brand expected; };
    Brand acme;
    acme.Name = "Acme Markets";
    acme.Slug = "acme";
    acme.Version = "1.2";
    // A null overrides the default name with an empty one, unlike an absent key, which keeps the
    // default.
    Brand nulled;
    nulled.Name = "";
    const Case cases[] = {
        {"full", R"({"name":"Acme Markets","slug":"acme","version":"1.2","extra":[1,2]})", acme},
        {"version as a number", R"({"name":"Acme Markets","version":3})", Brand{}},
        {"null leaves the property empty", R"({"name":null})", nulled},
        {"json null", "null", Brand{}},
        {"array root", "[]", Brand{}},
        {"not json", "name=acme", Brand{}},
        {"empty", "", Brand{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Brand::FromText(c.text), c.expected);
    }
}

TEST(Brand, DerivedTextsAndDefaults) {
    const Brand defaults;
    EXPECT_EQ(defaults.Name, "OndelVurize");
    EXPECT_EQ(defaults.Slug, "ondeltrader");
    EXPECT_EQ(defaults.ProductTitle(), "OndelVurize Terminal");
    Brand acme;
    acme.Name = "Acme Markets";
    // With no Prompt set, the prefix is the initials of Name; a set Prompt wins, upper-cased and
    // without its hyphen.
    EXPECT_EQ(acme.CommandPrefix(), "AM> ");
    acme.Prompt = "fx-1";
    EXPECT_EQ(acme.CommandPrefix(), "FX1> ");
}

TEST(Brand, MissingIconFallsBackToTheBuiltInOneAndTheLogoToThePng) {
    QTemporaryDir dir;
    Brand brand;
    brand.Icon = "missing.ico";
    EXPECT_FALSE(Brand::WindowIconIn(dir.path(), brand).isNull());
    EXPECT_FALSE(Brand::LogoIn(dir.path(), brand).has_value());

    QImage png(256, 256, QImage::Format_ARGB32);
    png.fill(Qt::red);
    ASSERT_TRUE(png.save(dir.filePath("brand-256.png")));
    const auto logo = Brand::LogoIn(dir.path(), brand);
    // Stops here on an empty optional, since the next line dereferences it.
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(logo->size(), QSize(256, 256));

    // A logo file that exists but can't be decoded gives no logo.
    QTemporaryDir broken;
    QFile f(broken.filePath("brand-256.png"));
    f.open(QIODevice::WriteOnly);
    f.write("not a png");
    // QFile buffers writes, so closing puts the bytes on disk before LogoIn reads them.
    f.close();
    EXPECT_FALSE(Brand::LogoIn(broken.path(), brand).has_value());
}
