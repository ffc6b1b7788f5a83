#pragma once

#include <QWebEngineView>

class Bridge;
class PagePrinter;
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
    QWebEngineProfile *m_profile = nullptr;
    PagePrinter *m_pagePrinter = nullptr;
    Bridge *m_bridge = nullptr;
    QWebChannel *m_channel = nullptr;
};
