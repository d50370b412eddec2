#pragma once

#include "moxplatform_export.h"

#include "platform/core/Colors.h"
#include "platform/core/Persistent.h"

#include <QFont>
#include <QString>

/// A font as the system describes it: name, size in points (or height in
/// pixels at 96 dpi, negative), colour, style set and character set.
class MOXPLATFORM_EXPORT TFont : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Charset READ Charset WRITE SetCharset)
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TFontPitch Pitch READ Pitch WRITE SetPitch)
    Q_PROPERTY(int Size READ Size WRITE SetSize STORED false)
    Q_PROPERTY(TFontStyles Style READ Style WRITE SetStyle)

public:
    enum TFontStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)
    enum TFontPitch { fpDefault, fpVariable, fpFixed };
    Q_ENUM(TFontPitch)

    static constexpr int DEFAULT_CHARSET = 1;
    static constexpr int CHINESEBIG5_CHARSET = 136;
    /// The design resolution: heights are pixels at this many dots per inch.
    static constexpr int PixelsPerInch = 96;

    explicit TFont(QObject *parent = nullptr);
    ~TFont() override;

    int Charset() const { return m_charset; }
    void SetCharset(int charset);
    TColor Color() const { return m_color; }
    void SetColor(int color);
    int Height() const { return m_height; }
    void SetHeight(int height);
    QString Name() const { return m_name; }
    void SetName(const QString &name);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch pitch);
    /// Points, derived from Height.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles style);

    /// The font to draw with, its family resolved through FontFamilyFor and its
    /// size in points.
    QFont ToQFont() const;

    /// The installed family that stands in for a font name of the system:
    /// "細明體" and its relatives resolve to a Ming-style Traditional Chinese
    /// font, "標楷體" to a Kai-style one when installed.
    static QString FontFamilyFor(const QString &name);
    /// True when an installed font has the Traditional Chinese characters;
    /// without one every Chinese text prints as empty boxes.
    static bool HasTraditionalChineseFont();

private:
    int m_charset = DEFAULT_CHARSET;
    TColor m_color = clWindowText;
    int m_height = -11;
    QString m_name = QStringLiteral("MS Sans Serif");
    TFontPitch m_pitch = fpDefault;
    TFontStyles m_style;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TFont::TFontStyles)
