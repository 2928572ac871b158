/*
 * Words a font failure in Japanese when the default locale is Japanese, and otherwise returns the
 * exception's own text. The kind picks the sentence, and the escaped subject and detail fill its
 * markers.
 */
#include "Tr.h"

#include "platform/Text.h"

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(Printable(s));
}

} // namespace

QString FontErrorText(const EFontError& e) {
    using K = EFontError::TKind;
    // The locale is read at each call, so a changed default locale counts from the next failure
    // on. Other has no sentence of its own and leaves here under any locale.
    if (QLocale().language() != QLocale::Japanese || e.Kind == K::Other)
        return Q(e.what());
    const QString s = Q(e.Subject), d = Q(e.Detail);
    switch (e.Kind) {
    case K::NoSuchFile:
        return QStringLiteral("%1: フォントファイルがありません").arg(s);
    case K::Directory:
        return QStringLiteral("%1: フォルダーです。フォントファイルではありません").arg(s);
    case K::NotRegular:
        // Both values go in with one call, so a "%2" inside the subject stays as it is.
        return QStringLiteral("%1: 通常のファイルではないので、フォントとして読みません (%2)")
            .arg(s, d);
    case K::TooLarge:
        return QStringLiteral("%1: フォントファイルとしては大きすぎます (%2 バイト)").arg(s, d);
    case K::NotReadable:
        return QStringLiteral("%1: 読めません (%2)").arg(s, d);
    case K::NotAFont:
        return QStringLiteral("%1: フォントファイルではありません").arg(s);
    case K::NoSuchFace:
        return QStringLiteral("%1: その番号のフェースはありません (%2。番号は 0 から数えます)")
            .arg(s, d);
    case K::BadFaceNumber:
        return QStringLiteral("%1: \"%2\" はフェースの番号ではありません (FILE:N の N は 0 から数えた整数です)")
            .arg(s, d);
    case K::FaceTooLarge:
        return QStringLiteral("%1: フェース番号 %2 は大きすぎます (フォントファイルのフェースは多くて 65536 個で、0 から数えます)")
            .arg(s, d);
    case K::CannotOpen:
        return QStringLiteral("%1: フォントを開けません (%2)").arg(s, d);
    case K::Encoding:
        return QStringLiteral("%1: エンコーディング \"%2\" は読めません (読めるのは Unicode のフォントと、"
                              "JIS X 0208・0201・0213・0212、GB 2312、GBK、GB 18030、Big5、"
                              "KS X 1001、CNS 11643、ISO 8859、KOI8、CP1250〜CP1258 の"
                              "ビットマップフォントです)")
            .arg(s, d);
    case K::NoCharacterMap:
        return QStringLiteral("%1: 文字の対応表がないので、文字を探せません").arg(s);
    case K::NoFamily:
        return QStringLiteral("フォントファミリー \"%1\" はインストールされていません (近いもの: %2)")
            .arg(s, d);
    // Already returned above; named here so that the switch lists it too. The return below also
    // serves a value that matches no case.
    case K::Other:
        break;
    }
    return Q(e.what());
}
