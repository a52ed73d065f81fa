// SPDX-License-Identifier: GPL-3.0-or-later
#include "mainwindow/windowjob.h"

#include "mainwindow/mainwindowform.h"

#include <QAction>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

WindowJob::WindowJob(
    WindowJob *&current, QWidget *window, const MainWindowForm *form, const QString &stopQuestion) :
    current(current),
    window(window),
    form(form),
    stopQuestion(stopQuestion),
    focus(window->focusWidget())
{
    current = this;
    const QList<QAction *> disabled = commands();
    for (QAction *command : disabled) {
        wasEnabled.append(command->isEnabled());
        command->setEnabled(false);
    }
    form->treeWidget->setDisabled(true);
}

WindowJob::~WindowJob()
{
    // Undo, Redo and Restore are enabled only when they have something to do; each command gets
    // back the state it had.
    const QList<QAction *> enabled = commands();
    for (qsizetype i = 0; i < enabled.size(); ++i)
        enabled.at(i)->setEnabled(wasEnabled.at(i));
    form->treeWidget->setEnabled(true);
    // Disabling the list moved the focus on to the search field; the next N or S must not be
    // typed there.
    if (focus && focus->isEnabled())
        focus->setFocus(Qt::OtherFocusReason);
    current = nullptr;
    if (closeRequested)
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
}

// Configure and the search field stay: they disturb no job.
QList<QAction *> WindowJob::commands() const
{
    return { form->actionMove_Down, form->actionMove_Up, form->actionNew, form->actionOpen_Folder,
        form->actionOpen_Images, form->actionRemove, form->actionStart, form->actionUndo,
        form->actionRedo, form->actionRestore_List, form->actionTurn_Left, form->actionTurn_Right,
        form->actionNo_Turn };
}

void WindowJob::setStop(std::function<void()> stop)
{
    stopJob = std::move(stop);
}

void WindowJob::stop()
{
    if (stopJob)
        stopJob();
}

void WindowJob::stopForClose()
{
    if (!stopQuestion.isEmpty()) {
        QMessageBox question(QMessageBox::Question, QCoreApplication::applicationName(),
            stopQuestion, QMessageBox::Cancel, window);
        QPushButton *stopAndQuit = question.addButton(
            QCoreApplication::translate("MainWindow", "Stop and Quit"), QMessageBox::AcceptRole);
        question.setDefaultButton(QMessageBox::Cancel);
        question.exec();
        if (question.clickedButton() != stopAndQuit)
            return;
    }
    closeRequested = true;
    stop();
}

bool WindowJob::closing() const
{
    return closeRequested;
}
