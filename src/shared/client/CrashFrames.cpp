/*
 * Turns the raw backtrace lines of a signal report into lines that also name their functions. Name
 * parses the frames, works out which file on disk they belong to, asks Lookup for the functions
 * that hold the unnamed offsets, and appends each name once Demangle has made it readable. Lookup
 * reads the ELF64 symbol table straight from the file and checks its offsets and sizes first: a
 * failed check or read gives empty answers, not an error. Nothing is kept between calls.
 */
#include "shared/client/CrashFrames.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ondel::client {

namespace {

// Reads size bytes at offset, all or nothing.
bool SymtabReadAt(QFile& file, quint64 offset, void* into, quint64 size) {
    if (!file.seek(qint64(offset)))
        return false;
    return file.read(static_cast<char*>(into), qint64(size)) == qint64(size);
}

// Subtracting instead of adding keeps a huge size from wrapping past the check: with a file of 100
// bytes, offset 90 and size 20 fail because 20 is more than the 10 left.
bool SymtabInside(quint64 offset, quint64 size, quint64 fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// One frame line of backtrace_symbols_fd: "file(symbol+0xoffset)[0xaddress]", the symbol or the file missing
// where it knows none.
struct FrameLine {
    QString File;
    QByteArray Symbol;
    quint64 Offset = 0;
    bool Plus = true;
};

// Splits a line such as "./app(+0x1a2b)[0x5581]" into file "./app", no symbol and offset 0x1a2b. A
// line of another shape, or an offset too large for 64 bits, gives nothing; a missing offset
// counts as +0.
std::optional<FrameLine> ParseFrame(const QString& line) {
    static const QRegularExpression form(QStringLiteral(R"(^(.*)\(([^()\s]*?)(?:([+-])0x([0-9a-fA-F]+))?\)\s*\[0x[0-9a-fA-F]+\]$)"));
    const QRegularExpressionMatch m = form.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    FrameLine frame;
    frame.File = m.captured(1);
    frame.Symbol = m.captured(2).toLatin1();
    bool ok = true;
    if (m.capturedLength(4) > 0)
        frame.Offset = m.captured(4).toULongLong(&ok, 16);
    frame.Plus = m.captured(3) != QLatin1String("-");
    if (!ok)
        return std::nullopt;
    return frame;
}

QString FrameHex(quint64 value) { return QStringLiteral("0x") + QString::number(value, 16); }

}  // namespace

// The answer keeps one entry for each address, in the order asked, duplicates included, whatever
// fails on the way.
std::vector<std::optional<CrashFrames::Symbol>> CrashFrames::Lookup(const QString& path,
                                                                    const std::vector<quint64>& addresses) {
    std::vector<std::optional<Symbol>> found(addresses.size());
    QFile file(path);
    if (addresses.empty() || !file.open(QIODevice::ReadOnly))
        return found;
    const quint64 fileSize = quint64(file.size());
    Elf64_Ehdr header{};
    // Only a 64-bit little-endian ELF file is read, as its structures are copied from disk
    // unconverted. The entry-size checks make the array reads below match the file's layout.
    if (!SymtabReadAt(file, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 ||
        !SymtabInside(header.e_shoff, quint64(header.e_shnum) * sizeof(Elf64_Shdr), fileSize))
        return found;
    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!SymtabReadAt(file, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return found;
    const auto table = std::find_if(sections.begin(), sections.end(),
                                    [](const Elf64_Shdr& s) { return s.sh_type == SHT_SYMTAB; });
    if (table == sections.end() || table->sh_entsize != sizeof(Elf64_Sym) || table->sh_link >= sections.size() ||
        !SymtabInside(table->sh_offset, table->sh_size, fileSize))
        return found;
    // The sh_link of a symbol table is the index of the string section that holds its names.
    const Elf64_Shdr& names = sections[table->sh_link];
    if (names.sh_type != SHT_STRTAB || !SymtabInside(names.sh_offset, names.sh_size, fileSize))
        return found;

    // The addresses in order, each with its place in the answer.
    std::vector<std::pair<quint64, size_t>> wanted;
    for (size_t i = 0; i < addresses.size(); ++i)
        wanted.emplace_back(addresses[i], i);
    std::sort(wanted.begin(), wanted.end());
    struct Hit {
        quint64 Start = 0;
        quint32 Name = 0;
        bool Global = false;
        bool Set = false;
    };
    std::vector<Hit> hits(addresses.size());

    // One pass over the table in blocks: the table of a large program is megabytes, the frames are a few dozen.
    constexpr quint64 PerBlock = 4096;
    std::vector<Elf64_Sym> block(PerBlock);
    const quint64 count = table->sh_size / sizeof(Elf64_Sym);
    for (quint64 first = 0; first < count; first += PerBlock) {
        const quint64 n = std::min(PerBlock, count - first);
        if (!SymtabReadAt(file, table->sh_offset + first * sizeof(Elf64_Sym), block.data(), n * sizeof(Elf64_Sym)))
            return found;
        for (quint64 k = 0; k < n; ++k) {
            const Elf64_Sym& s = block[k];
            const unsigned type = ELF64_ST_TYPE(s.st_info);
            if ((type != STT_FUNC && type != STT_GNU_IFUNC) || s.st_shndx == SHN_UNDEF || s.st_size == 0 ||
                s.st_name == 0)
                continue;
            const bool global = ELF64_ST_BIND(s.st_info) != STB_LOCAL;
            // The pair with place 0 sorts before or level with every equal address, so duplicates
            // are all found. From here on each address is at or above st_value and the subtraction
            // cannot wrap: a function at 0x1000 of size 0x40 takes 0x1000 to 0x103f.
            auto at = std::lower_bound(wanted.begin(), wanted.end(), std::pair<quint64, size_t>(s.st_value, 0));
            for (; at != wanted.end() && at->first - s.st_value < s.st_size; ++at) {
                Hit& hit = hits[at->second];
                // Of two names for one function the global one is the one the code calls it by.
                if (!hit.Set || (global && !hit.Global))
                    hit = {s.st_value, s.st_name, global, true};
            }
        }
    }
    for (size_t i = 0; i < hits.size(); ++i) {
        if (!hits[i].Set || hits[i].Name >= names.sh_size)
            continue;
        // A name is read up to 4096 bytes or to the end of the string section, then cut at its
        // first zero byte; a longer one is shortened.
        const quint64 longest = std::min<quint64>(4096, names.sh_size - hits[i].Name);
        QByteArray name(qsizetype(longest), '\0');
        if (!SymtabReadAt(file, names.sh_offset + hits[i].Name, name.data(), longest))
            continue;
        name.truncate(qsizetype(std::strlen(name.constData())));
        if (!name.isEmpty())
            found[i] = Symbol{hits[i].Start, name};
    }
    return found;
}

QString CrashFrames::Demangle(const QByteArray& mangled) {
    // Without this check the demangler would read a plain C name as a type code: "i" would come
    // back as "int".
    if (!mangled.startsWith("_Z"))
        return QString();
    int status = 0;
    // The returned text is allocated with malloc and belongs to the caller, hence the free below,
    // which accepts null.
    char* text = abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status);
    const QString name = status == 0 && text ? QString::fromUtf8(text) : QString();
    std::free(text);
    return name;
}

QString CrashFrames::Name(const QString& signalReport, const QDateTime& crashedAt, const QString& program) {
    QStringList lines = signalReport.split(QLatin1Char('\n'));
    const qsizetype trace = lines.indexOf(QStringLiteral("backtrace:"));
    if (trace < 0)
        return signalReport;
    std::vector<std::pair<qsizetype, FrameLine>> frames;
    for (qsizetype i = trace + 1; i < lines.size(); ++i)
        if (auto frame = ParseFrame(lines[i]))
            frames.emplace_back(i, *frame);
    if (frames.empty())
        return signalReport;

    // The first frame is the crash handler's: its file is the program that crashed.
    const QString own = frames.front().second.File;
    QString ownFile;
    if (!own.isEmpty()) {
        const QFileInfo named(own);
        const QFileInfo running(QFileInfo(program).canonicalFilePath());
        if (named.isAbsolute() && named.isFile())
            ownFile = named.filePath();
        else if (!named.isAbsolute() && running.isFile() && running.fileName() == named.fileName())
            ownFile = running.filePath();
        if (!ownFile.isEmpty() && crashedAt.isValid() && QFileInfo(ownFile).lastModified() > crashedAt)
            ownFile.clear();
    }
    // A return address follows its call: the byte before it is inside the calling function even where the call
    // is the function's last instruction. The faulting frame's own address is tried where that finds nothing.
    std::vector<quint64> addresses;
    std::vector<size_t> asked;
    for (size_t f = 0; f < frames.size(); ++f) {
        const FrameLine& frame = frames[f].second;
        if (ownFile.isEmpty() || frame.File != own || !frame.Symbol.isEmpty() || !frame.Plus)
            continue;
        asked.push_back(f);
        // Two entries per asked frame, read back below at 2a and 2a+1. For a function at 0x1000 of
        // size 0x100 that ends in a call, the return address 0x1100 lies outside it but 0x10ff
        // hits; the line then shows +0x100, as the full offset is kept.
        addresses.push_back(frame.Offset > 0 ? frame.Offset - 1 : 0);
        addresses.push_back(frame.Offset);
    }
    // With no file found nothing was asked, so Lookup gets an empty list and returns at once;
    // frames with a symbol from the loader are still demangled below.
    const auto symbols = Lookup(ownFile, addresses);
    for (size_t a = 0; a < asked.size(); ++a) {
        const auto& symbol = symbols[2 * a] ? symbols[2 * a] : symbols[2 * a + 1];
        if (!symbol)
            continue;
        FrameLine& frame = frames[asked[a]].second;
        frame.Symbol = symbol->Name;
        frame.Offset -= symbol->Start;
    }
    for (const auto& [at, frame] : frames) {
        if (frame.Symbol.isEmpty())
            continue;
        QString name = Demangle(frame.Symbol);
        // A C name the backtrace wrote itself is named already.
        if (name.isEmpty() && lines[at].contains(QLatin1String("(") + QString::fromLatin1(frame.Symbol)))
            continue;
        if (name.isEmpty())
            name = QString::fromLatin1(frame.Symbol);
        lines[at] += QLatin1Char(' ') + name + (frame.Plus ? QLatin1Char('+') : QLatin1Char('-')) + FrameHex(frame.Offset);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace ondel::client
