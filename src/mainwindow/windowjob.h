// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef WINDOWJOB_H
#define WINDOWJOB_H

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class MainWindowForm;
class QAction;
class QWidget;

// A long job of the main window, a PDF run or a folder search, for as long as the object lives.
// Meanwhile the commands that would disturb it and the list are disabled, while the window goes
// on painting and can be closed: closing stops the job, after asking when the job has a question
// to ask, and the window closes once the job has ended. Afterwards the commands are back and the
// keyboard focus is where it was, not in the search field where the disabled list had left it.
class WindowJob
{
public:
    // Registers the job in `current` until it ends. `stopQuestion`, when given, is asked before
    // closing stops the job.
    WindowJob(WindowJob *&current, QWidget *window, const MainWindowForm *form,
        const QString &stopQuestion = QString());
    ~WindowJob();

    WindowJob(const WindowJob &) = delete;
    WindowJob &operator=(const WindowJob &) = delete;

    // What stops the job early; Cancel calls it too.
    void setStop(std::function<void()> stop);
    void stop();

    // The window is being closed: asks the question, if any, then stops the job and has the
    // window closed once the job has ended; or, if the user says no, lets the job go on.
    void stopForClose();
    bool closing() const;

private:
    QList<QAction *> commands() const;

    WindowJob *&current;
    QWidget *window;
    const MainWindowForm *form;
    QString stopQuestion;
    QPointer<QWidget> focus;
    QList<bool> wasEnabled;
    std::function<void()> stopJob;
    bool closeRequested = false;
};

#endif
