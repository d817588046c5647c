<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>CPlayWidget</name>
        <message>
            <source>rePlay</source>
            <translation>重新播放</translation>
        </message>
        <message>
            <source>Close Window</source>
            <translation>关闭窗口</translation>
        </message>
    </context>
    <context>
        <name>QtDigZoomInTip</name>
        <message>
            <source>QtDigZoomInTip</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>您可以通过鼠标滚轮进行画面缩放，并通过鼠标
左键移动画面</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>不再提示</source>
            <translation type="unfinished" />
        </message>
        <message>
            <source>好的</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>TalkTipWid</name>
        <message>
            <source>TalkTipWid</source>
            <translation type="unfinished" />
        </message>
    </context>
    <context>
        <name>Layout</name>
        <message>
            <source>WindowLayout</source>
            <translation>窗口布局</translation>
        </message>
    </context>
    <context>
        <name>CRadioSelect</name>
        <message>
            <source>CRadioSelect</source>
            <translation>画面比例</translation>
        </message>
    </context>
    <context>
        <name>CMainToolBar</name>
        <message>
            <source>Record all</source>
            <translation>全部录像</translation>
        </message>
    </context>
    <context>
        <name>CplaybackToolBar</name>
        <message>
            <source>pausePlay</source>
            <translation>播放/暂停</translation>
        </message>
        <message>
            <source>stop all</source>
            <translation>全部停止</translation>
        </message>
        <message>
            <source>snap all</source>
            <translation>全部抓图</translation>
        </message>
        <message>
            <source>close all</source>
            <translation>全部关闭</translation>
        </message>
        <message>
            <source>change layout</source>
            <translation>布局</translation>
        </message>
        <message>
            <source>syncPlay</source>
            <translation>同步回放</translation>
        </message>
        <message>
            <source>pre day</source>
            <translation>前一天</translation>
        </message>
        <message>
            <source>next day</source>
            <translation>后一天</translation>
        </message>
        <message>
            <source>fullscreen</source>
            <translation>全屏</translation>
        </message>
    </context>
    <context>
        <name>CSubToolBar</name>
        <message>
            <source>即时回放</source>
            <translation>打开即时回放</translation>
        </message>
        <message>
            <source>视频参数</source>
            <translation>视频参数设置</translation>
        </message>
        <message>
            <source>清晰度</source>
            <translation>清晰度</translation>
        </message>
        <message>
            <source>Noraml</source>
            <translation>流畅</translation>
        </message>
        <message>
            <source>Better</source>
            <translation>均衡</translation>
        </message>
        <message>
            <source>High</source>
            <translation>高清</translation>
        </message>
        <message>
            <source>Live</source>
            <translation>超清</translation>
        </message>
    </context>
    <context>
        <name>CSinglePlayWnd</name>
        <message>
            <source>Recording...</source>
            <translation>正在录像...</translation>
        </message>
    </context>
    <context>
        <name>CInstantToolBar</name>
        <message>
            <source>Frame Backward</source>
            <translation>单帧后退</translation>
        </message>
        <message>
            <source>Frame Forward</source>
            <translation>单帧前进</translation>
        </message>
        <message>
            <source>Play</source>
            <translation>播放</translation>
        </message>
        <message>
            <source>Pause</source>
            <translation>暂停</translation>
        </message>
        <message>
            <source>Save InsPlay</source>
            <translation>保存即时回放</translation>
        </message>
        <message>
            <source>Close InsPlay</source>
            <translation>关闭即时回放</translation>
        </message>
    </context>
    <context>
        <name>CMultiPlayWndManger</name>
        <message>
            <source>Open Sound</source>
            <translation>打开声音</translation>
        </message>
        <message>
            <source>Close Sound</source>
            <translation>关闭声音</translation>
        </message>
        <message>
            <source>Snap</source>
            <translation>抓图</translation>
        </message>
        <message>
            <source>Start Talk</source>
            <translation>开始对讲</translation>
        </message>
        <message>
            <source>Stop Talk</source>
            <translation>停止对讲</translation>
        </message>
        <message>
            <source>Into Digital</source>
            <translation>进入电子放大</translation>
        </message>
        <message>
            <source>Exit Digital</source>
            <translation>退出电子放大</translation>
        </message>
        <message>
            <source>Switch Quality</source>
            <translation>切换清晰度</translation>
        </message>
        <message>
            <source>Video Param</source>
            <translation>视频参数</translation>
        </message>
        <message>
            <source>Stop Backward</source>
            <translation>单帧后退</translation>
        </message>
        <message>
            <source>Frame Forward</source>
            <translation>单帧前进</translation>
        </message>
        <message>
            <source>Save InsPlay</source>
            <translation>保存即时回放</translation>
        </message>
        <message>
            <source>Exit InsPlay</source>
            <translation>退出即时回放</translation>
        </message>
        <message>
            <source>Pause</source>
            <translation>暂停</translation>
        </message>
        <message>
            <source>Play</source>
            <translation>播放</translation>
        </message>
        <message>
            <source>Stop Play</source>
            <translation>停止</translation>
        </message>
        <message>
            <source>Start Record</source>
            <translation>开始录像</translation>
        </message>
        <message>
            <source>Stop Record</source>
            <translation>停止录像</translation>
        </message>
        <message>
            <source>Stop Recoed</source>
            <translation>停止录像</translation>
        </message>
        <message>
            <source>Emerg Record</source>
            <translation>紧急录像</translation>
        </message>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
    </context>
    <context>
        <name>CMainWindow</name>
        <message>
            <source>Please Close Talking</source>
            <translation>请先关闭对讲</translation>
        </message>
        <message>
            <source>Do Not Sup opertion!</source>
            <translation>不支持该操作！</translation>
        </message>
        <message>
            <source>Connecting</source>
            <translation>连接中</translation>
        </message>
        <message>
            <source>Previewing</source>
            <translation>预览中</translation>
        </message>
        <message>
            <source>Reconnecting</source>
            <translation>重连中</translation>
        </message>
        <message>
            <source>Searching</source>
            <translation>录像搜索中</translation>
        </message>
        <message>
            <source>Seeking</source>
            <translation>定位中</translation>
        </message>
        <message>
            <source>Syncing</source>
            <translation>同步中</translation>
        </message>
        <message>
            <source>time error</source>
            <translation>时间错误</translation>
        </message>
        <message>
            <source>Playbacking</source>
            <translation>回放中</translation>
        </message>
        <message>
            <source>Playback reconnecting</source>
            <translation>回放重连中</translation>
        </message>
        <message>
            <source>Start Talk</source>
            <translation>开始对讲</translation>
        </message>
        <message>
            <source>Stop Talk</source>
            <translation>结束对讲</translation>
        </message>
    </context>
    <context>
        <name>MsgBoxPop</name>
        <message>
            <source>close</source>
            <translation>关闭</translation>
        </message>
    </context>
    <context>
        <name>PlaybackToolBar</name>
        <message>
            <source>1x</source>
            <translation>1x</translation>
        </message>
        <message>
            <source>ratio</source>
            <translation>比例</translation>
        </message>
    </context>
    <context>
        <name>CPtz</name>
        <message>
            <source>3D</source>
            <translation>3D</translation>
        </message>
    </context>
    <context>
        <name>MainWindowClass</name>
        <message>
            <source>Vorla</source>
            <translation>Vorla</translation>
        </message>
    </context>
    <context>
        <name>CNetStreamLogic</name>
        <message>
            <source>Save</source>
            <translation>保存</translation>
        </message>
    </context>
    <context>
        <name>CUiSnapshotInfoWnd</name>
        <message>
            <source>Edit...</source>
            <translation>编辑...</translation>
        </message>
        <message>
            <source>Open Folder...</source>
            <translation>打开文件夹</translation>
        </message>
    </context>
    <context>
        <name>Pellix::CInfoDlg</name>
        <message>
            <source>Close</source>
            <translation>关闭</translation>
        </message>
    </context>
</TS>
