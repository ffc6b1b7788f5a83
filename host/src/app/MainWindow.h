#pragma once

#include <QWebEngineView>

#include <memory>

class Bridge;
class QPrinter;
class QWebChannel;
class QWebEngineProfile;
struct HostConfig;

// The one window of the terminal: its whole client area is the web view showing the interface.
class MainWindow : public QWebEngineView {
    Q_OBJECT
public:
    static constexpr int startWidth = 1280;
    static constexpr int startHeight = 800;
    static constexpr int minimumWidth = 1024;
    static constexpr int minimumHeight = 700;

    MainWindow(const HostConfig &config, const QString &dataDirectory, QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    void printPage();

    QWebEngineProfile *m_profile = nullptr;
    // Printing runs on after the dialog closes; the printer must live until it has finished.
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
    Bridge *m_bridge = nullptr;
    QWebChannel *m_channel = nullptr;
};
