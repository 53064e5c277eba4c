// The statistics tables: what a field stores from a reply text and what its
// grid cell shows.

#include "AppError.h"
#include "ErrorText.h"
#include "GbkText.h"
#include "StatTables.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// One case pairs a text and a byte limit with the text that must remain after cutting.
struct CutCase {
    QString text;
    int maxBytes;
    QString expected;
};

// In GBK a Chinese character takes two bytes and an ASCII one takes one, and the cut keeps only
// whole characters. For example, a limit of 21 keeps ten characters, because the eleventh would
// need bytes 21 and 22. With "A" in front, 1 + 9 x 2 = 19 bytes fit and a tenth character would
// reach 21. "t01-王" is 4 + 2 = 6 bytes. One byte cannot hold "张", so nothing remains.
TEST(StatTables, StringsAreCutAtTheirByteSizeNeverInsideACharacter) {
    const QString twelve = QStringLiteral("一二三四五六七八九十甲乙"); // 24 bytes
    const CutCase cases[] = {
        {twelve, 100, twelve},
        {twelve, 24, twelve},
        {twelve, 20, QStringLiteral("一二三四五六七八九十")},
        // An odd limit inside the eleventh character keeps ten of them.
        {twelve, 21, QStringLiteral("一二三四五六七八九十")},
        // One ASCII character first: the cut falls inside a character, which goes whole.
        {QStringLiteral("A") + twelve, 20, QStringLiteral("A一二三四五六七八九")},
        {QStringLiteral("t01-王老师"), 7, QStringLiteral("t01-王")},
        {QString(30, QLatin1Char('9')) + QStringLiteral("0"), 30, QString(30, QLatin1Char('9'))},
        {QStringLiteral("张"), 1, QString()},
    };
    for (const CutCase& c : cases) {
        const QString cut = CutToGbkBytes(c.text, c.maxBytes);
        EXPECT_EQ(cut, c.expected) << c.text.toStdString() << " / " << c.maxBytes;
        // Whatever is kept must fit within the limit.
        EXPECT_LE(gbk::byteCount(cut), c.maxBytes);
    }
}

struct StoreCase {
    TStatFieldType type;
    QString text;
    QString shown; // what the grid cell shows
    QString error; // "" = stored without error
};

// StoreFieldText converts a reply text by the field's type, and ErrorOf turns a thrown error into
// its message. When storing fails, stored stays an invalid QVariant, so those cases expect an
// empty cell. The integer cases show 2147483647 (the 32-bit maximum) accepted and one more
// refused. Doubles are shown with at most 15 significant digits, so 6.666666666666667 shows as
// 6.66666666666667. 1e999 overflows and is refused, and so is nan.
TEST(StatTables, FieldsStoreReplyTextsByTypeAndGridsShowThem) {
    using T = TStatFieldType;
    const QString notInteger = QStringLiteral("'%1' is not a valid integer value");
    const QString notFloat = QStringLiteral("'%1' is not a valid floating point value");
    const StoreCase cases[] = {
        {T::Integer, "42", "42", ""},
        {T::Integer, "-7", "-7", ""},
        {T::Integer, "2147483647", "2147483647", ""},
        {T::Integer, "2147483648", "", notInteger.arg("2147483648")},
        {T::Integer, "7.5", "", notInteger.arg("7.5")},
        {T::Integer, "12a", "", notInteger.arg("12a")},
        {T::Double, "8", "8", ""},
        {T::Double, "7.50", "7.5", ""},
        {T::Double, "6.666666666666667", "6.66666666666667", ""},
        {T::Double, "20.0000000000000001", "20", ""},
        {T::Double, "1e2", "100", ""},
        {T::Double, "-0.25", "-0.25", ""},
        // The server writes "."; a comma is no decimal point, whatever the desktop's locale.
        {T::Double, "7,5", "", notFloat.arg("7,5")},
        {T::Double, "abc", "", notFloat.arg("abc")},
        {T::Double, "1e999", "", notFloat.arg("1e999")},
        {T::Double, "nan", "", notFloat.arg("nan")},
        // Empty texts store null in every kind of field.
        {T::Integer, "", "", ""},
        {T::Double, "", "", ""},
        {T::String, "", "", ""},
        {T::String, "3", "3", ""},
    };
    // German uses a comma as its decimal point. A locale-dependent parse would therefore accept
    // "7,5" here. Only EXPECTs run in the loop, so the old default is always restored afterwards.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const StoreCase& c : cases) {
        // The field has size 30 and element "E"; the size only matters to string fields.
        const TStatField field{QStringLiteral("F"), c.type, 30, QStringLiteral("E")};
        QVariant stored;
        const QString error = ErrorOf([&] { stored = StoreFieldText(field, c.text); });
        EXPECT_EQ(error, c.error) << c.text.toStdString();
        EXPECT_EQ(StatCellText(stored), c.shown) << c.text.toStdString();
        // An empty text must store a null value, not an empty string or a zero.
        if (c.text.isEmpty()) {
            EXPECT_TRUE(stored.isNull());
        }
    }
    QLocale::setDefault(previous);
}

// The four tables of the Data model: their fields in order, with type, size
// in GBK bytes (string fields) and the reply element each is filled from.
TEST(StatTables, TheFourTablesHaveTheFieldsOfTheDataModel) {
    using T = TStatFieldType;
    // Each expected entry pairs a table's factory result with its name and its fields in order.
    struct Expected {
        TStatTable table;
        QString name;
        QList<TStatField> fields;
    };
    const Expected expected[] = {
        {StaticMeTable(),
         "StaticMe",
         {{"TeacherName", T::String, 100, "UserName"},
          {"Permission", T::String, 100, "PermissionName"},
          {"ViewCount", T::String, 30, "StudentCount"}}},
        {StaticMeSubjectTable(),
         "StaticMeSubject",
         {{"Question", T::String, 100, "QuestionName"},
          {"TotalCount", T::Integer, 0, "TotalNum"},
          {"FinishCount", T::Integer, 0, "CompNum"},
          {"DoingCount", T::Integer, 0, "ToNum"},
          {"MaxScore", T::Double, 0, "MaxMark"},
          {"MinScore", T::Double, 0, "MinMark"},
          {"AvgScore", T::Double, 0, "AvgMark"}}},
        {QueryStatUserCountTable(),
         "QueryStatUserCount",
         {{"Teacher", T::String, 100, "UserName"},
          {"ViewCount", T::Integer, 0, "StudentCount"},
          {"DoingCount", T::Integer, 0, "DoingCount"}}},
        {QueryQualityTable(),
         "QueryQuality",
         {{"TeacherID", T::String, 100, "UserId"},
          {"Teacher", T::String, 20, "UserName"},
          {"MaxScore", T::Double, 0, "MaxMark"},
          {"MinScore", T::Double, 0, "MinMark"},
          {"AvgScore", T::Double, 0, "AvgMark"},
          {"Avg", T::Double, 0, "StddevMark"}}},
    };
    // Each table starts without rows, and its fields must match the list position by position.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.name.toStdString());
        EXPECT_EQ(e.table.TableName, e.name);
        EXPECT_TRUE(e.table.Rows.isEmpty());
        ASSERT_EQ(e.table.Fields.size(), e.fields.size());
        for (int i = 0; i < e.fields.size(); ++i) {
            const TStatField& got = e.table.Fields[i];
            const TStatField& want = e.fields[i];
            SCOPED_TRACE(want.FieldName.toStdString());
            EXPECT_EQ(got.FieldName, want.FieldName);
            EXPECT_EQ(got.Type, want.Type);
            EXPECT_EQ(got.Element, want.Element);
            // A string field must keep its byte size. A text of Size + 1 ASCII characters, one
            // byte each, keeps only its first Size characters.
            if (want.Type == T::String) {
                EXPECT_EQ(got.Size, want.Size);
                // A text one byte longer than the field is cut to its size.
                const QString longer(want.Size + 1, QLatin1Char('x'));
                EXPECT_EQ(StoreFieldText(got, longer).toString(), longer.left(want.Size));
            } else {
                // A numeric field given "7" must store an Int for Integer fields and a Double for
                // Double fields.
                const QVariant stored = StoreFieldText(got, QStringLiteral("7"));
                EXPECT_EQ(stored.typeId(),
                          want.Type == T::Integer ? QMetaType::Int : QMetaType::Double);
            }
        }
    }
    // A 32-bit integer field takes no more than 32 bits.
    EXPECT_THROW(StoreFieldText(QueryStatUserCountTable().Fields[1], QStringLiteral("4294967296")),
                 EAppError);
}

// The text is 100000 characters. The error must stay under 200 characters while still ending with
// the usual "not a valid integer value" wording.
TEST(StatTables, AHugeValueIsShownShortenedInItsError) {
    const TStatField field{QStringLiteral("F"), TStatFieldType::Integer, 0, QStringLiteral("E")};
    try {
        StoreFieldText(field, QString(100000, QLatin1Char('x')));
        FAIL() << "no error";
    } catch (const EAppError& e) {
        EXPECT_LT(e.text().size(), 200);
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("' is not a valid integer value")));
    }
}

} // namespace
