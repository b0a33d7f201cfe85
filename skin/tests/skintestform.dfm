object SkinTestForm: TSkinTestForm
  Left = 265
  Top = 157
  Width = 346
  Height = 235
  Caption = 'رقم کنترلي شناسه واريز کننده'
  Color = clBtnFace
  Constraints.MinWidth = 130
  Font.Name = 'MS Sans Serif'
  Font.Height = -11
  Font.Color = clWindowText
  Font.Charset = DEFAULT_CHARSET
  Position = poScreenCenter
  Scaled = False
  object suiForm1: TsuiForm
    Left = 1
    Top = 0
    Width = 336
    Height = 207
    UIStyle = DeepBlue
    TitleBarCustom = False
    UIStyleAutoUpdateSub = False
    BorderColor = clBlack
    BorderWidth = 1
    Color = 15263976
    Caption = 'رقم کنترلي شناسه واريز کننده'
    Font.Name = 'Tahoma'
    Font.Height = -11
    Font.Color = clWhite
    Font.Style = [fsBold]
    Font.Charset = DEFAULT_CHARSET
    TitleBarDrawAppIcon = False
    RoundCorner = 0
    MenuBarColor = 15263976
    MenuBarHeight = 22
    TitleBarButtons = <
      item
        ButtonType = suiControlBox
        UIStyle = DeepBlue
        Transparent = False
        Top = 2
        Visible = True
      end
      item
        ButtonType = suiClose
        UIStyle = DeepBlue
        Transparent = False
        Top = 2
        Visible = True
      end
      item
        ButtonType = suiMax
        UIStyle = DeepBlue
        Transparent = False
        Top = 2
        Visible = True
      end
      item
        ButtonType = suiMin
        UIStyle = DeepBlue
        Transparent = False
        Top = 2
        Visible = True
      end>
    TitleBarSections = <
      item
        Align = suiLeft
        Width = 97
        AutoSize = True
        Stretch = False
      end
      item
        Align = suiRight
        Width = 97
        AutoSize = True
        Stretch = False
      end
      item
        Align = suiClient
        Width = 10
        AutoSize = False
        Stretch = True
      end>
    object Edit1: TEdit
      Left = 64
      Top = 64
      Width = 121
      Height = 24
      Font.Name = 'Tahoma'
      Font.Height = -13
      Font.Charset = ARABIC_CHARSET
      ParentFont = False
      MaxLength = 15
      TabOrder = 1
    end
    object suiButton1: TsuiButton
      Left = 120
      Top = 128
      Width = 80
      Height = 27
      Caption = 'رقم کنترلي'
      Font.Name = 'Tahoma'
      Font.Height = -11
      Font.Color = clWindowText
      Font.Charset = ARABIC_CHARSET
      ParentFont = False
      UIStyle = DeepBlue
      TabOrder = 2
      ModalResult = 0
      FocusedRectMargin = 2
      AutoSize = False
      Transparent = False
      OnClick = suiButton1Click
      Layout = blGlyphLeft
      Spacing = 4
      MouseContinuouslyDownInterval = 100
      ResHandle = 0
    end
  end
  object suiMessageDialog1: TsuiMessageDialog
    Text = 'Hello world!'
    Caption = 'رقم کنترلي'
    UIStyle = Protein
    Position = poScreenCenter
    Font.Name = 'Tahoma'
    Font.Height = -16
    Font.Color = clRed
    Font.Style = [fsBold]
    Font.Charset = ARABIC_CHARSET
    CaptionFont.Name = 'Tahoma'
    CaptionFont.Height = -11
    CaptionFont.Color = clWhite
    CaptionFont.Style = [fsBold]
    CaptionFont.Charset = DEFAULT_CHARSET
    ButtonCount = 1
    Button1Caption = 'تائيد'
    Button1ModalResult = 1
    Button2Caption = 'Cancel'
    Button3Caption = 'Cancel'
    Button2ModalResult = 2
    Button3ModalResult = 2
    ButtonCursor = crHandPoint
    IconType = suiNone
  end
end
