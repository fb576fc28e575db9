#include "UI/Controls/MessageFit.h"

#include "UI/Controls/ElidedLabel.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <functional>

namespace MessageFit {

namespace {

    const QChar opening = u'「';
    const QChar closing = u'」';
    const QChar lineBreak = u'\n';

    // The marks of Chinese text: 「」，。、：；（）？！ and the like.
    bool isFullWidthMark(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF00 && u <= 0xFF60);
    }

    bool isWide(QChar c)
    {
        return c.script() == QChar::Script_Han || isFullWidthMark(c);
    }

    bool isMark(QChar c)
    {
        return isFullWidthMark(c) || c == u'→' || c == lineBreak || c == QChar::LineSeparator;
    }

    // Where a run of a sentence ends: at a mark, or at a blank that stands next to Chinese (the
    // blanks inside a file name stand between Latin letters or digits).
    bool endsRun(const QString& text, qsizetype i)
    {
        if (isMark(text[i]))
            return true;
        if (text[i] != u' ')
            return false;
        return (i > 0 && isWide(text[i - 1])) || (i + 1 < text.size() && isWide(text[i + 1]));
    }

    // A path, or a file name with its extension.
    bool looksLikeFile(const QString& run)
    {
        static const QRegularExpression extension(QStringLiteral("^.+\\.[A-Za-z0-9]*[A-Za-z][A-Za-z0-9]*$"));
        return run.contains(u'/') || extension.match(run).hasMatch();
    }

    QString shortened(const QString& name, const QFontMetrics& metrics, int cap)
    {
        if (metrics.horizontalAdvance(name) <= cap)
            return name;
        // Its first and last characters stay, however little room there is.
        const int least = name.size() > 5
            ? metrics.horizontalAdvance(name.left(2) + QStringLiteral("…") + name.right(2))
            : metrics.horizontalAdvance(name);
        return metrics.elidedText(name, Qt::ElideMiddle, std::max(cap, least));
    }

    struct Composed {
        QString text;
        QList<Name> names;
    };

    // The text with every name at most `cap` wide.
    Composed compose(const QString& text, const QList<Name>& names, const QFontMetrics& metrics, int cap)
    {
        Composed out;
        qsizetype from = 0;
        for (const Name& n : names) {
            out.text += text.mid(from, n.start - from);
            const QString shown = shortened(text.mid(n.start, n.length), metrics, cap);
            out.names.push_back({ out.text.size(), shown.size(), n.bracketed });
            out.text += shown;
            from = n.start + n.length;
        }
        out.text += text.mid(from);
        return out;
    }

    struct Laid {
        QStringList lines;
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

    // The lines of the text at the width. A name (with its 「」) that would be broken starts the
    // next line instead.
    Laid layOut(const Composed& composed, const QFont& font, int width)
    {
        QTextLayout layout(composed.text, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        Laid laid;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const qsizetype start = line.textStart();
            qsizetype end = start + line.textLength();
            for (const Name& n : composed.names) {
                const qsizetype unitStart = n.start - (n.bracketed ? 1 : 0);
                const qsizetype unitEnd = n.start + n.length + (n.bracketed ? 1 : 0);
                if (unitStart >= end || end >= unitEnd)
                    continue;
                if (unitStart > start) {
                    line.setNumColumns(int(unitStart - start));
                    end = unitStart;
                    laid.moved = true;
                } else {
                    laid.whole = false;
                }
                break;
            }
            laid.lines << lineText(composed.text.mid(start, end - start));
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

    int widestName(const QString& text, const QList<Name>& names, const QFontMetrics& metrics)
    {
        int widest = 0;
        for (const Name& n : names)
            widest = std::max(widest, metrics.horizontalAdvance(text.mid(n.start, n.length)));
        return widest;
    }

}

QList<Name> names(const QString& message)
{
    QList<Name> found;
    // Each 「 opens a name that runs to the last 」 before the next 「, so that a name may hold a 」.
    QList<std::pair<qsizetype, qsizetype>> marked; // the names' spans with their marks
    for (qsizetype open = message.indexOf(opening); open >= 0;) {
        const qsizetype next = message.indexOf(opening, open + 1);
        const qsizetype close = message.lastIndexOf(closing, next < 0 ? -1 : next - 1);
        if (close > open) {
            found.push_back({ open + 1, close - open - 1, true });
            marked.push_back({ open, close + 1 });
        }
        open = next;
    }
    // The rest, in runs between marks: the runs that are paths or file names.
    const auto inMarked = [&](qsizetype i) {
        return std::ranges::any_of(
            marked, [&](const auto& span) { return i >= span.first && i < span.second; });
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i <= message.size(); ++i) {
        if (i < message.size() && !endsRun(message, i))
            continue;
        qsizetype from = start, to = i;
        while (from < to && message[from].isSpace())
            ++from;
        while (to > from && message[to - 1].isSpace())
            --to;
        if (to > from && !inMarked(from) && looksLikeFile(message.mid(from, to - from)))
            found.push_back({ from, to - from, false });
        start = i + 1;
    }
    std::ranges::sort(found, {}, &Name::start);
    return found;
}

QString oneLine(const QString& message, const QFontMetrics& metrics, int width)
{
    const QString text = ElidedLabel::oneLine(message);
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QList<Name> found = names(text);
    const auto shown = [&](int cap) { return compose(text, found, metrics, cap).text; };
    const int cap = largestCap(widestName(text, found, metrics),
        [&](int c) { return metrics.horizontalAdvance(shown(c)) <= width; });
    // Even the shortest names leave it too long: the sentence gives way as well.
    return metrics.elidedText(shown(cap), Qt::ElideMiddle, width);
}

QStringList paragraph(const QString& message, const QFont& font, int width, Lines lines)
{
    const QFontMetrics metrics(font);
    const QList<Name> found = names(message);
    // A name shows on one line; the line breaks of the sentence around it stay.
    QString text = message;
    for (const Name& n : found)
        text.replace(n.start, n.length, ElidedLabel::oneLine(text.mid(n.start, n.length)));
    for (QChar& c : text)
        if (c == lineBreak)
            c = QChar::LineSeparator;
        else if (c.category() == QChar::Other_Control)
            c = u' ';

    const auto laid = [&](int cap) { return layOut(compose(text, found, metrics, cap), font, width); };
    const int widest = widestName(text, found, metrics);
    if (lines == Lines::fewest) {
        // A name keeps a third of a line at least, enough to tell it by its start and end.
        const qsizetype fewest = laid(width / 3).lines.size();
        return laid(largestCap(widest, [&](int c) {
            const Laid l = laid(c);
            return l.whole && l.lines.size() <= fewest;
        })).lines;
    }
    // A name stays where the sentence brings it while it keeps half a line there; else it starts
    // the next line, which it may fill.
    const int inPlace = largestCap(widest, [&](int c) {
        const Laid l = laid(c);
        return l.whole && !l.moved;
    });
    if (inPlace >= std::min(widest, width / 2))
        return laid(inPlace).lines;
    return laid(largestCap(widest, [&](int c) { return laid(c).whole; })).lines;
}

}
