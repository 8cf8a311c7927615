#pragma once
#include "shared/io/SafeJsonFile.h"
#include "shared/trading/smartrules/SmartRules.h"

#include <QByteArray>
#include <QMap>
#include <QStringList>
#include <QString>
#include <optional>

namespace ondel::trading {

// Where the smart-rule state of one account lives and how it is written: one JSON object mapping each
// position id to {"BreakEvenDone", "PartialDone", "ArmedVolume", "LastRequestedSl"}.
class SmartRulesFiles {
public:
    using StateMap = QMap<QString, SmartRules::State>;

    static inline const QString FolderName = QStringLiteral("smart-rules");
    static inline const QString LegacyFileName = QStringLiteral("smart-rules-state.json");

    static QString PathFor(const QString& dataFolder, const QString& server, const QString& account);
    static QString Safe(const QString& text);
    static bool ShouldMigrate(bool newFileExists, bool legacyFileExists);

    // Positions in unread are written with null markers, which read back as markers that cannot be read.
    static QByteArray ToJson(const StateMap& states, const QStringList& unread = {});
    // None when the text is not a JSON object of position objects, each member in its own kind.
    static std::optional<StateMap> Parse(QByteArrayView text);

    // Reads the main file, falling back to its backup copy when the main file is damaged (a member of the wrong
    // kind too; the good copy is put back in place, so a later save never rotates the damaged text over it). A
    // missing file gives an empty map; Problem names what went wrong when a file was there but unusable.
    static io::SafeJsonFile::LoadResult<StateMap> Load(const QString& path);
    // What a file held when neither it nor its backup read whole: the markers that read, position by position.
    struct Markers {
        StateMap Read;
        QStringList Unread;      // positions the file names whose markers cannot be read
        bool NoneKnown = false;  // which positions the file named cannot be told at all
        QString Problem;
    };
    // Load, and where it gives nothing for a file that is there, each position of the file on its own: a marker
    // that cannot be read loses only its own position's.
    static Markers LoadEach(const QString& path);
    // The older single file of all accounts, read as a starting point only: never restored or written.
    static std::optional<StateMap> LoadLegacy(const QString& dataFolder);
    // Atomic save of the whole state, keeping the previous file as the backup.
    static io::SafeJsonFile::SaveResult Save(const QString& path, const StateMap& states, const QStringList& unread = {});
};

}  // namespace ondel::trading
