#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class QIODevice;
class QSoundEffect;
class QTemporaryFile;

// A 24-bit picture that cross-fades toward another of the same size.
class TEffectBmp {
public:
    explicit TEffectBmp(const QImage& source);
    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage& image() const { return m_image; }
    // this := (1 - amount) * this + amount * other per colour byte, rounded half to even;
    // amount is limited to 0..1; pictures of another size change nothing.
    void Blend(const TEffectBmp& other, double amount);

private:
    QImage m_image;
};

// A sound kept in memory as the bytes of a WAV file.
class TepWave {
public:
    QByteArray Data;
    bool Modified = false;
    std::function<void()> OnChange;

    // A wave always has its buffer, so it is never empty (also without bytes).
    bool Empty() const { return false; }
    // Reads from the device's position to its end.
    void LoadFromStream(QIODevice& in);
    void SaveToStream(QIODevice& out) const;
    // False when the file cannot be opened.
    bool LoadFromFile(const QString& file);
    bool SaveToFile(const QString& file) const;
    void Assign(const TepWave* source);
};

enum TepWavePlayOpt { wpoSync = 1, wpoAsync = 2, wpoNoDefault = 4, wpoLoop = 8, wpoNoStop = 16 };

// Plays a TepWave through Qt Multimedia; silent where the desktop has no audio output. Sounds
// never block the window, whatever the options say.
class TepWavePlayer : public QObject {
    Q_OBJECT
public:
    explicit TepWavePlayer(QObject* parent = nullptr);
    ~TepWavePlayer() override;

    bool Enabled = true;
    int Options = wpoSync;
    TepWave& Wave() { return m_wave; }
    void setWave(const TepWave& wave) { m_wave.Assign(&wave); }
    // Times a sound actually reached the audio output (tests).
    int playedCount() const { return m_played; }

    void Play();

    // True when the desktop offers an audio output.
    static bool AudioAvailable();

Q_SIGNALS:
    void BeforePlay();
    void AfterPlay();

private:
    TepWave m_wave;
    std::unique_ptr<QTemporaryFile> m_file;
    QSoundEffect* m_effect = nullptr;
    int m_played = 0;
};

// A picture button of the navigation window: its up picture cross-fades into the active picture
// while the pointer is over it, the down picture shows while it is held, and a release over it
// plays the click sound and emits clicked(). The caption is part of the pictures.
class tKZGifButton : public QWidget {
    Q_OBJECT
public:
    explicit tKZGifButton(QWidget* parent = nullptr);

    QImage UpGlyph, DownGlyph, ActiveGlyph;
    QColor Color = QColor(240, 240, 240);
    bool Transparent = false;
    bool GlyphsTransparent = false;
    QString caption;
    QPointer<TepWavePlayer> ClickSound;
    QPointer<TepWavePlayer> ActiveSound;

    void setGlyphs(const QImage& up, const QImage& active, const QImage& down);
    unsigned Interval() const { return static_cast<unsigned>(m_timer.interval()); }
    void setInterval(unsigned ms) { m_timer.setInterval(static_cast<int>(ms)); }
    double FadeLevel() const { return m_fade; }
    bool IsHot() const { return m_hot; }
    bool IsPressed() const { return m_pressed; }
    bool fading() const { return m_timer.isActive(); }
    // One timer step (tests drive the fade with it).
    void fadeStep();
    // The picture as it is drawn now.
    QImage currentPicture() const;

    QSize sizeHint() const override { return UpGlyph.isNull() ? QSize(100, 100) : UpGlyph.size(); }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void pointerEnters();
    void pointerLeaves();
    void FadeIn();
    void FadeOut();

    QTimer m_timer;
    bool m_fadingIn = true;
    double m_fade = 0.0;
    bool m_hot = false;
    bool m_pressed = false;
};

// A picture read at start from AppPath("Bmp/<name>.Bmp") or, without one, ".JPG" (either
// extension in upper or lower case); without such a file the picture given by the window stays.
class TKZNavImage : public QLabel {
    Q_OBJECT
public:
    explicit TKZNavImage(const QString& name, QWidget* parent = nullptr);
    QString Text;
    // Off at start; when on, a click lets the user choose a new picture, which is copied into
    // the picture folder for the next start.
    static bool& PictureChangeMode();
    // Loads the picture file of the control's name; false when there is none.
    bool LoadPicture();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
};
