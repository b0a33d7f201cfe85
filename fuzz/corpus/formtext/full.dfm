object Form1: TForm1
  Left = 265
  Top = -13
  Width = $FF
  Caption = 'رقم کنترلي'
  Hint = #1585#1602#1605' '#1705#1606#1578#1585#1604#1610
  Font.Name = 'Tahoma'
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Constraints.MinWidth = 130
  Scaled = False
  Color = clBtnFace
  Ratio = 2.5E3
  TitleBarButtons = <
    item
      ButtonType = suiControlBox
      PicNormal.Data = {
        0A544269746D6170
        FFFF}
    end
    item
      ButtonType = suiClose
    end>
  Items.Strings = (
    'one'
    'it''s'
    7)
  Text = 'a long string that is ' +
    'continued'#13#10'x'
  Emoji = 'smile '#55357#56832
  object Panel1: TsuiPanel
    Left = 8
    object Label1: TLabel
      Caption = #1588#1606'…'
    end
  end
  inherited Edit1: TEdit
  end
end
