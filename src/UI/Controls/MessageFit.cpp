#include "UI/Controls/MessageFit.h"

#include "UI/Controls/ElidedLabel.h"

#include <QFontMetrics>
#include <QList>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace MessageFit {

namespace {

    const QChar lineBreak = u'\n';
    const QString ellipsis = QStringLiteral("…");

    // Where a name lies in the text, in the text's own units.
    struct Name {
        qsizetype start = 0;
        qsizetype length = 0;
        bool quoted = false;
    };

    struct Text {
        QString text;
        QList<Name> names;
    };

    // The message as the views' text, each name where it lies there.
    Text converted(const Message& message)
    {
        const std::string& bytes = message.text;
        Text out;
        size_t from = 0;
        for (const Message::Name& n : message.names) {
            if (n.start < from || n.start > bytes.size() || n.length > bytes.size() - n.start)
                continue; // not in the text, or over the one before
            out.text += QString::fromUtf8(bytes.data() + from, qsizetype(n.start - from));
            const QString name = QString::fromUtf8(bytes.data() + n.start, qsizetype(n.length));
            out.names.push_back({ out.text.size(), name.size(), n.quoted });
            out.text += name;
            from = n.start + n.length;
        }
        out.text += QString::fromUtf8(bytes.data() + from, qsizetype(bytes.size() - from));
        return out;
    }

    QTextOption wrapping()
    {
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        return option;
    }

    bool fitsOneLine(const QString& text, const QFont& font, int width)
    {
        QTextLayout layout(text, font);
        layout.setTextOption(wrapping());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(width);
        const bool whole = line.textLength() >= text.size();
        layout.endLayout();
        return whole;
    }

    QString shortened(const QString& name, const QFontMetrics& metrics, int cap)
    {
        if (metrics.horizontalAdvance(name) <= cap)
            return name;
        // Its first and last characters stay, however little room there is.
        const int least = name.size() > 5 ? metrics.horizontalAdvance(name.left(2) + ellipsis + name.right(2))
                                          : metrics.horizontalAdvance(name);
        return metrics.elidedText(name, Qt::ElideMiddle, std::max(cap, least));
    }

    // The text with every name at most about `cap` wide; whether that fits is the layout's to say.
    Text compose(const Text& text, const QFontMetrics& metrics, int cap)
    {
        Text out;
        qsizetype from = 0;
        for (const Name& n : text.names) {
            out.text += text.text.mid(from, n.start - from);
            const QString shown = shortened(text.text.mid(n.start, n.length), metrics, cap);
            out.names.push_back({ out.text.size(), shown.size(), n.quoted });
            out.text += shown;
            from = n.start + n.length;
        }
        out.text += text.text.mid(from);
        return out;
    }

    // A stretch of the text that no line may end inside: a name with its 「」, or a number with
    // the word after it that it counts ("1 对", "16 个").
    struct Unit {
        qsizetype start = 0;
        qsizetype end = 0;
        bool name = false;
    };

    QList<Unit> unitsOf(const Text& text)
    {
        QList<Unit> units;
        for (const Name& n : text.names)
            units.push_back({ n.start - (n.quoted ? 1 : 0), n.start + n.length + (n.quoted ? 1 : 0), true });
        const auto inName = [&](qsizetype i) {
            return std::ranges::any_of(
                text.names, [&](const Name& n) { return i >= n.start && i < n.start + n.length; });
        };
        const QString& t = text.text;
        for (qsizetype i = 0; i < t.size();) {
            if (!t[i].isDigit() || inName(i)) {
                ++i;
                continue;
            }
            qsizetype end = i;
            while (end < t.size() && t[end].isDigit())
                ++end;
            qsizetype word = end < t.size() && t[end] == u' ' ? end + 1 : end;
            if (word < t.size() && t[word].script() == QChar::Script_Han && !inName(word))
                units.push_back({ i, word + 1, false });
            i = end;
        }
        return units;
    }

    struct Laid {
        QStringList lines;
        QList<qsizetype> starts; // where each line starts in the text
        bool whole = true; // no name broken over two lines
        bool moved = false; // a name starts a line of its own rather than where it came
    };

    QString lineText(QString text)
    {
        text.remove(QChar::LineSeparator);
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        return text;
    }

    // The lines of the text at the width. A unit that would be broken starts the next line instead.
    Laid layOut(const Text& composed, const QFont& font, int width)
    {
        const QList<Unit> units = unitsOf(composed);
        QTextLayout layout(composed.text, font);
        layout.setTextOption(wrapping());
        Laid laid;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype start = line.textStart();
            qsizetype end = start + line.textLength();
            for (const Unit& u : units) {
                if (u.start >= end || end >= u.end)
                    continue;
                if (u.start > start) {
                    line.setNumColumns(int(u.start - start));
                    end = u.start;
                    laid.moved = laid.moved || u.name;
                } else if (u.name) {
                    laid.whole = false;
                }
                break;
            }
            laid.lines << lineText(composed.text.mid(start, end - start));
            laid.starts << start;
        }
        layout.endLayout();
        return laid;
    }

    // The largest cap up to `most` for which `fits` holds, 0 when none does.
    int largestCap(int most, const std::function<bool(int)>& fits)
    {
        if (fits(most))
            return most;
        int lo = 0, hi = most;
        while (hi - lo > 1) {
            const int mid = lo + (hi - lo) / 2;
            (fits(mid) ? lo : hi) = mid;
        }
        return lo;
    }

    int widestName(const Text& text, const QFontMetrics& metrics)
    {
        int widest = 0;
        for (const Name& n : text.names)
            widest = std::max(widest, metrics.horizontalAdvance(text.text.mid(n.start, n.length)));
        return widest;
    }

    // The text cut in its middle or at its end with an ellipsis so that it fits one line.
    QString elided(const QString& text, const QFont& font, int width, Qt::TextElideMode mode)
    {
        const QFontMetrics metrics(font);
        const auto shown = [&](int room) { return metrics.elidedText(text, mode, room); };
        const int room = largestCap(width, [&](int r) { return r > 0 && fitsOneLine(shown(r), font, width); });
        return room > 0 ? shown(room) : QString();
    }

    // The narrowest width at which the text is laid out on one line.
    int oneLineWidth(const QString& text, const QFont& font)
    {
        if (text.isEmpty())
            return 0;
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(std::numeric_limits<int>::max() / 2);
        int width = int(std::ceil(line.naturalTextWidth()));
        layout.endLayout();
        // A last glyph that reaches past its advance needs room of its own.
        const int most = width + QFontMetrics(font).height();
        while (width < most && !fitsOneLine(text, font, width))
            ++width;
        return width;
    }

    // The message as a paragraph's text: a name on one line, the sentence's own line breaks as
    // line separators, other control characters as blanks.
    Text prepared(const Message& message)
    {
        Text text = converted(message);
        for (const Name& n : text.names)
            text.text.replace(n.start, n.length, ElidedLabel::oneLine(text.text.mid(n.start, n.length)));
        for (QChar& c : text.text)
            if (c == lineBreak)
                c = QChar::LineSeparator;
            else if (c.category() == QChar::Other_Control)
                c = u' ';
        return text;
    }
}

QString oneLine(const Message& message, const QFont& font, int width)
{
    Text text = converted(message);
    text.text = ElidedLabel::oneLine(text.text);
    if (fitsOneLine(text.text, font, width))
        return text.text;
    const QFontMetrics metrics(font);
    const auto shown = [&](int cap) { return compose(text, metrics, cap).text; };
    const QString fitted = shown(
        largestCap(widestName(text, metrics), [&](int cap) { return fitsOneLine(shown(cap), font, width); }));
    if (fitsOneLine(fitted, font, width))
        return fitted;
    // Even the shortest names leave it too long: the sentence gives way as well.
    return elided(fitted, font, width, Qt::ElideMiddle);
}

QStringList paragraph(const Message& message, const QFont& font, int width, Lines lines, int maxLines)
{
    const QFontMetrics metrics(font);
    const Text text = prepared(message);

    const auto laid = [&](int cap) { return layOut(compose(text, metrics, cap), font, width); };
    const int widest = widestName(text, metrics);
    int cap = 0;
    if (lines == Lines::fewest) {
        // A name keeps a third of a line at least, enough to tell it by its start and end.
        qsizetype fewest = laid(width / 3).lines.size();
        if (maxLines > 0)
            fewest = std::min<qsizetype>(fewest, maxLines);
        cap = largestCap(widest, [&](int c) {
            const Laid l = laid(c);
            return l.whole && l.lines.size() <= fewest;
        });
    } else {
        // A name stays where the sentence brings it while it keeps half a line there; else it
        // starts the next line, which it may fill.
        const int inPlace = largestCap(widest, [&](int c) {
            const Laid l = laid(c);
            return l.whole && !l.moved;
        });
        cap = inPlace >= std::min(widest, width / 2)
            ? inPlace
            : largestCap(widest, [&](int c) { return laid(c).whole; });
    }
    const Text shown = compose(text, metrics, cap);
    Laid result = layOut(shown, font, width);
    if (maxLines <= 0 || result.lines.size() <= maxLines)
        return result.lines;
    // Past its last line the sentence gives way, the names being as short as they get.
    QString rest = shown.text.mid(result.starts[maxLines - 1]);
    rest.replace(QChar::LineSeparator, u' ');
    QStringList kept = result.lines.mid(0, maxLines - 1);
    kept << elided(rest.trimmed(), font, width, Qt::ElideRight);
    return kept;
}

int naturalWidth(const Message& message, const QFont& font)
{
    int widest = 0;
    for (const QString& line : prepared(message).text.split(QChar::LineSeparator))
        widest = std::max(widest, oneLineWidth(line, font));
    return widest;
}
}
