# The headers most sources include, compiled once per target instead of once per source.
set(VN_PCH_CORE
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
  <QByteArray> <QDateTime> <QDebug> <QDir> <QFile> <QFileInfo> <QList> <QMap> <QObject>
  <QPointer> <QString> <QStringList> <QTimer> <QUrl>)
set(VN_PCH_SERVER
  <QNetworkAccessManager> <QNetworkReply> <QNetworkRequest> <QCoro/QCoroTask> <nlohmann/json.hpp>)
set(VN_PCH_WIDGETS
  <QApplication> <QColor> <QFont> <QHBoxLayout> <QKeyEvent> <QLabel> <QLineEdit> <QMouseEvent>
  <QPainter> <QPainterPath> <QPixmap> <QPushButton> <QVBoxLayout> <QVariantAnimation> <QWidget>)
set(VN_PCH_TESTS <QtTest> <QSignalSpy> <QTemporaryDir> <QCoro/QCoroTimer>)

# vn_precompile(target [SERVER] [WIDGETS] [TESTS]): the core headers, and those of each part the
# target links (server access: network, QCoro and JSON; widgets; QtTest).
function(vn_precompile target)
  if(NOT VN_PRECOMPILED_HEADERS)
    return()
  endif()
  cmake_parse_arguments(PCH "SERVER;WIDGETS;TESTS" "" "" ${ARGN})
  set(_headers ${VN_PCH_CORE})
  foreach(_part SERVER WIDGETS TESTS)
    if(PCH_${_part})
      list(APPEND _headers ${VN_PCH_${_part}})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()
