object TestForm: TTestForm
  Left = 10
  Top = 20
  Width = 300
  Height = 200
  Caption = 'Test '#1601#1585#1605
  Color = clBtnFace
  Constraints.MinWidth = 120
  Font.Name = 'Tahoma'
  Font.Height = -11
  object Label1: TLabel
    Left = 8
    Top = 8
    Caption = 'نام'
    Font.Color = clRed
    Font.Style = [fsBold]
    ParentFont = False
  end
  object Edit1: TEdit
    Left = 8
    Top = 40
    Width = 121
    Height = 24
    MaxLength = 5
    TabOrder = 1
    OnKeyPress = Edit1KeyPress
  end
  object Edit2: TEdit
    Left = 8
    Top = 70
    TabOrder = 0
  end
end
