#include "shared_ui/Theme.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>

#include <utility>

namespace ondel::ui {

ThemeValues::ThemeValues(ThemeTokens& tokens, QObject* parent) : QObject(parent), _tokens(tokens) {
    UiFonts::Register();
    connect(&_tokens, &ThemeTokens::VariantChanged, this, [this] {
        if (!_requested)
            emit Changed();
    });
    connect(&_tokens, &ThemeTokens::BrushRecoloured, this, [this](const QString&, ThemeVariant variant) {
        if (variant == Variant())
            emit Changed();
    });
}

void ThemeValues::Request(std::optional<ThemeVariant> variant) {
    if (_requested == variant)
        return;
    const ThemeVariant before = Variant();
    _requested = variant;
    if (Variant() != before)
        emit Changed();
}

ThemeScope::ThemeScope(QObject* parent) : ThemeValues(ThemeTokens::Instance(), parent) {}

int ThemeScope::RequestedCode() const {
    const auto r = Requested();
    return !r ? 0 : *r == ThemeVariant::Dark ? 1 : 2;
}

void ThemeScope::SetRequestedCode(int code) {
    const std::optional<ThemeVariant> variant =
        code == 1 ? std::optional(ThemeVariant::Dark) : code == 2 ? std::optional(ThemeVariant::Light) : std::nullopt;
    if (variant == Requested())
        return;
    Request(variant);
    emit RequestedChanged();
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) { return new Theme(ThemeTokens::Instance()); }

QColor ThemeValues::SolidColour(const QString& key) const {
    const ThemeVariant v = Variant();
    if (auto* brush = _tokens.Brush(key, v))
        return brush->Color();
    return _tokens.Colour(key, v).value_or(QColor());
}

ThemeBrush* ThemeValues::GradientBrush(const QString& key) const { return _tokens.Brush(key, Variant()); }

namespace {

struct FaceState {
    bool held = false;
    bool cardFaces = false;   // with the settings and substitutions
    bool otherFaces = false;
};

FaceState& Faces() {
    static FaceState state;
    return state;
}

// The faces the sign-in card draws with; a weight or family the card gains belongs here, or its first frame falls
// back to another face.
bool IsCardFace(const QString& file) {
    return file.startsWith(QLatin1String("IBMPlexSans_")) && !file.contains(QLatin1String("_500"));
}

enum class Which { All, Card, Others };

void RegisterFaces(Which which) {
    const QDir dir(QStringLiteral(":/qt/qml/Ondel/Ui/fonts"));
    // A name filter would compile a regular expression (and load its engine's code) before the first frame.
    for (const auto& file : dir.entryList(QDir::Files)) {
        if (!file.endsWith(QLatin1String(".ttf"), Qt::CaseInsensitive) ||
            (which != Which::All && IsCardFace(file) != (which == Which::Card)))
            continue;
        // Read in place from the program's resources, which live as long as the process: a file read would copy
        // every face onto the heap before the first window.
        const QResource resource(dir.filePath(file));
        if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
            QFontDatabase::addApplicationFontFromData(
                QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size()));
        else
            QFontDatabase::addApplicationFont(dir.filePath(file));
    }
}

}  // namespace

void UiFonts::HoldUntilFirstFrame() { Faces().held = true; }

void UiFonts::EndHold() {
    FaceState& faces = Faces();
    faces.held = false;
    if (faces.cardFaces)
        Register();
}

void UiFonts::Register() {
    FaceState& faces = Faces();
    if (!std::exchange(faces.cardFaces, true)) {
        // Greyscale anti-aliasing: coloured fringes of subpixel text show on the dark faces and in
        // screenshots, and the layout does not know the screen's subpixel order anyway.
        // Qt Quick's distance-field text (the default) picks subpixel on desktop OpenGL; the scene
        // graph reads this once, when its first window is initialised.
        if (!qEnvironmentVariableIsSet("QSG_DISTANCEFIELD_ANTIALIASING"))
            qputenv("QSG_DISTANCEFIELD_ANTIALIASING", "gray");
        if (qGuiApp) {
            QFont font = QGuiApplication::font();
            font.setStyleStrategy(QFont::StyleStrategy(font.styleStrategy() | QFont::NoSubpixelAntialias));
            QGuiApplication::setFont(font);
        }
        faces.otherFaces = !faces.held;
        RegisterFaces(faces.held ? Which::Card : Which::All);
        // Code-built dialog parts name a Windows family; here it is the UI sans.
        QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("IBM Plex Sans"));
        // The files name their medium and semi-bold faces "Medium" and "SemiBold".
        QFont::insertSubstitution(QStringLiteral("IBM Plex Sans Medm"), QStringLiteral("IBM Plex Sans Medium"));
        QFont::insertSubstitution(QStringLiteral("IBM Plex Sans SmBld"), QStringLiteral("IBM Plex Sans SemiBold"));
        QFont::insertSubstitution(QStringLiteral("IBM Plex Mono Medm"), QStringLiteral("IBM Plex Mono Medium"));
        QFont::insertSubstitution(QStringLiteral("IBM Plex Mono SmBld"), QStringLiteral("IBM Plex Mono SemiBold"));
    }
    if (!faces.held && !std::exchange(faces.otherFaces, true))
        RegisterFaces(Which::Others);
}

}  // namespace ondel::ui
