object FormQuorl: TFormQuorl
  Left = 0
  Top = 0
  BorderStyle = bsNone
  Caption = 'Lurben'
  ClientHeight = 388
  ClientWidth = 500
  Color = 2650764
  Cursor = 99
  Position = poScreenCenter
  OnClose = FormClose
  OnCreate = FormCreate
  OnDestroy = FormDestroy
  OnMouseDown = FormMouseDown
  object hig: TImage
    Left = 0
    Top = 0
    Width = 500
    Height = 388
    Cursor = 99
    OnMouseDown = FormMouseDown
  end
  object quorl: TImage
    Left = 50
    Top = 70
    Cursor = 99
    AutoSize = True
    Transparent = True
    OnMouseDown = quorlMouseDown
    OnMouseMove = quorlMouseMove
  end
  object Label1: TLabel
    Left = 20
    Top = 15
    Cursor = 99
    Caption = 'QuorlX'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlack
    Font.Height = 32
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label2: TLabel
    Left = 22
    Top = 17
    Cursor = 99
    Caption = 'QuorlX'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 5875918
    Font.Height = 32
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object dunkel: TImage
    Left = 50
    Top = 70
    Cursor = 99
    AutoSize = True
    Transparent = True
    OnMouseDown = dunkelMouseDown
  end
  object lautsp: TImage
    Left = 350
    Top = 145
    AutoSize = True
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label3: TLabel
    Left = 388
    Top = 152
    Caption = 'Ein'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object hnd: TImage
    Left = 350
    Top = 187
    AutoSize = True
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label4: TLabel
    Left = 388
    Top = 194
    Caption = 'Bellen'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label5: TLabel
    Left = 388
    Top = 237
    Caption = 'Felder'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object fuenf: TImage
    Left = 350
    Top = 230
    AutoSize = True
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object uhr: TImage
    Left = 350
    Top = 273
    AutoSize = True
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label6: TLabel
    Left = 388
    Top = 280
    Caption = 'Langsam'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object LabelC: TLabel
    Left = 340
    Top = 70
    Cursor = 99
    Caption = '  Am Zug?'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 64
    Font.Height = 24
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label10: TLabel
    Left = 20
    Top = 353
    Caption = 'Orvik-Software  Version 1.3'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6537432
    Font.Height = 13
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label11: TLabel
    Left = 354
    Top = 110
    Caption = 'Punkte:'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object pu: TLabel
    Left = 419
    Top = 110
    Caption = '0'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 8454143
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object blau: TImage
    Left = 190
    Top = 208
    Cursor = 99
    Tag = 3
    AutoSize = True
    Transparent = True
    Visible = False
  end
  object rot: TImage
    Left = 190
    Top = 87
    Cursor = 99
    Tag = 1
    AutoSize = True
    Transparent = True
    Visible = False
  end
  object gelb: TImage
    Left = 68
    Top = 208
    Cursor = 99
    Tag = 2
    AutoSize = True
    Transparent = True
    Visible = False
  end
  object gruen: TImage
    Left = 69
    Top = 86
    Cursor = 99
    Tag = 0
    AutoSize = True
    Transparent = True
    Visible = False
  end
  object braun: TImage
    Left = 149
    Top = 165
    Cursor = 99
    Tag = 4
    AutoSize = True
    Transparent = True
    Visible = False
  end
  object kreis: TImage
    Left = 148
    Top = 164
    Cursor = 99
    AutoSize = True
    Picture = 'KREIS'
    Transparent = True
    Visible = False
    OnMouseDown = kreisMouseDown
    OnMouseMove = quorlMouseMove
  end
  object achtung: TLabel
    Left = 87
    Top = 177
    Cursor = 99
    Caption = 'ACHTUNG'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = clBlack
    Font.Height = 40
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object gew: TLabel
    Left = 67
    Top = 170
    Cursor = 99
    Caption = 'GEWONNEN'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 8454143
    Font.Height = 40
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object acht2: TLabel
    Left = 89
    Top = 179
    Cursor = 99
    Caption = 'ACHTUNG'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 8454143
    Font.Height = 40
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object schild: TImage
    Left = 107
    Top = 125
    AutoSize = True
    Picture = 'SCHILD'
    Transparent = True
    Visible = False
  end
  object falsch: TLabel
    Left = 107
    Top = 245
    Cursor = 99
    Caption = 'FALSCH'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 11206655
    Font.Height = 40
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object leider: TLabel
    Left = 115
    Top = 118
    Cursor = 99
    Caption = 'LEIDER'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 11206655
    Font.Height = 40
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object neu: TImage
    Left = 350
    Top = 316
    AutoSize = True
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object Label16: TLabel
    Left = 388
    Top = 323
    Caption = 'Farben'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 6928593
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    OnMouseDown = FormMouseDown
  end
  object level: TLabel
    Left = 22
    Top = 55
    Cursor = 99
    Caption = 'Stufe'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 5875918
    Font.Height = 21
    Font.Name = 'Arial'
    Font.Style = []
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object gew2: TLabel
    Left = 95
    Top = 219
    Cursor = 99
    Caption = 'Erwartete Stufe erreicht'
    Font.Charset = DEFAULT_CHARSET
    Font.Color = 8454143
    Font.Height = 16
    Font.Name = 'Arial'
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
    Visible = False
    OnMouseDown = FormMouseDown
  end
  object aus: TPictBtn
    Left = 447
    Top = 20
    Width = 33
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbOne
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'AUS_DOWN'
    PictUp = 'AUS_UP'
    Group = 0
    OnClick = ausClick
  end
  object mini: TPictBtn
    Left = 412
    Top = 20
    Width = 33
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbOne
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'MINI_DOWN'
    PictUp = 'MINI_UP'
    Group = 0
    OnClick = miniClick
  end
  object strt: TPictBtn
    Left = 272
    Top = 20
    Width = 68
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbNotEnabled
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'STRT_DOWN'
    PictUp = 'STRT_UP'
    Group = 0
    OnClick = strtClick
  end
  object werk: TPictBtn
    Left = 342
    Top = 20
    Width = 33
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbNotEnabled
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'WERK_DOWN'
    PictUp = 'WERK_UP'
    Group = 0
    OnClick = werkClick
  end
  object liste: TPictBtn
    Left = 377
    Top = 20
    Width = 33
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbOne
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'LISTE_DOWN'
    PictUp = 'LISTE_UP'
    Group = 0
    OnClick = listeClick
  end
  object no: TPictBtn
    Left = 447
    Top = 20
    Width = 33
    Height = 33
    Cursor = 100
    CaptionLeft = -1000
    CaptionTop = -1000
    ShowAccelChar = True
    Transparency = True
    PictType = pbOne
    DisabledFont = clGray
    CaptionMove = True
    AllowUp = False
    Down = False
    Snap = False
    PictDown = 'NO_DOWN'
    PictUp = 'NO_UP'
    Group = 0
    Visible = False
    OnClick = noClick
  end
  object Panel2: TPanel
    Left = 0
    Top = 0
    Width = 500
    Height = 388
    Cursor = 99
    BevelOuter = bvNone
    Visible = False
    object Image2: TImage
      Left = 0
      Top = 0
      Width = 500
      Height = 388
      Cursor = 99
      OnMouseDown = Image2MouseDown
    end
    object b1: TLabel
      Left = 167
      Top = 92
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b2: TLabel
      Left = 167
      Top = 112
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b3: TLabel
      Left = 167
      Top = 132
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b4: TLabel
      Left = 167
      Top = 152
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b5: TLabel
      Left = 167
      Top = 172
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b6: TLabel
      Left = 167
      Top = 192
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b7: TLabel
      Left = 167
      Top = 212
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b8: TLabel
      Left = 167
      Top = 232
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b9: TLabel
      Left = 167
      Top = 252
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object b10: TLabel
      Left = 167
      Top = 272
      Cursor = 99
      Caption = '000 ***************'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clYellow
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object Label14: TLabel
      Left = 349
      Top = 18
      Cursor = 99
      Caption = 'Bestenliste'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = 24
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object Label13: TLabel
      Left = 351
      Top = 20
      Cursor = 99
      Caption = 'Bestenliste'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 5875918
      Font.Height = 24
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object c8: TLabel
      Left = 142
      Top = 232
      Cursor = 99
      Caption = '8'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c10: TLabel
      Left = 137
      Top = 272
      Cursor = 99
      Caption = '10'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c9: TLabel
      Left = 142
      Top = 252
      Cursor = 99
      Caption = '9'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c7: TLabel
      Left = 142
      Top = 212
      Cursor = 99
      Caption = '7'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c6: TLabel
      Left = 142
      Top = 192
      Cursor = 99
      Caption = '6'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c5: TLabel
      Left = 142
      Top = 172
      Cursor = 99
      Caption = '5'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c4: TLabel
      Left = 142
      Top = 152
      Cursor = 99
      Caption = '4'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c3: TLabel
      Left = 142
      Top = 132
      Cursor = 99
      Caption = '3'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c2: TLabel
      Left = 142
      Top = 112
      Cursor = 99
      Caption = '2'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object c1: TLabel
      Left = 142
      Top = 92
      Cursor = 99
      Caption = '1'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 16756912
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object nam: TLabel
      Left = 209
      Top = 50
      Caption = 'nam'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 10347257
      Font.Height = 19
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object Label15: TLabel
      Left = 104
      Top = 307
      Caption = 'Nur der Beste darf eine volle Liste löschen'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 10347257
      Font.Height = 16
      Font.Name = 'Arial'
      Font.Style = []
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object ok2: TPictBtn
      Left = 116
      Top = 368
      Width = 68
      Height = 33
      Cursor = 100
      CaptionLeft = -1000
      CaptionTop = -1000
      ShowAccelChar = True
      Transparency = True
      PictType = pbNotEnabled
      DisabledFont = clGray
      CaptionMove = True
      AllowUp = False
      Down = False
      Snap = False
      PictDown = 'OK2_DOWN'
      PictUp = 'OK2_UP'
      Group = 0
      OnClick = ok2Click
    end
    object Edit1: TEdit
      Left = 207
      Top = 12
      Width = 162
      Height = 23
      BorderStyle = bsNone
      Color = clBlack
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clWhite
      Font.Height = 16
      Font.Name = 'Courier New'
      Font.Style = [fsBold]
      ParentFont = False
      MaxLength = 15
      Visible = False
      OnChange = Edit1Change
      OnKeyPress = Edit1KeyPress
    end
    object loesch: TPictBtn
      Left = 293
      Top = 377
      Width = 102
      Height = 33
      Cursor = 100
      CaptionLeft = -1000
      CaptionTop = -1000
      ShowAccelChar = True
      Transparency = True
      PictType = pbNotEnabled
      DisabledFont = clGray
      CaptionMove = True
      AllowUp = False
      Down = False
      Snap = False
      PictDown = 'LOESCH_DOWN'
      PictUp = 'LOESCH_UP'
      Group = 0
      Enabled = False
      OnClick = loeschClick
    end
  end
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 500
    Height = 388
    Cursor = 99
    BevelOuter = bvNone
    Visible = False
    object Image1: TImage
      Left = 0
      Top = 0
      Width = 500
      Height = 388
      Cursor = 99
      OnMouseDown = FormMouseDown
    end
    object Label8: TLabel
      Left = 370
      Top = 18
      Cursor = 99
      Caption = 'Optionen'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = clBlack
      Font.Height = 24
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object schlaut: TImage
      Left = 180
      Top = 95
      Cursor = 100
      AutoSize = True
      Transparent = True
      OnClick = schlautClick
    end
    object schhund: TImage
      Left = 180
      Top = 95
      Cursor = 100
      AutoSize = True
      Transparent = True
      OnClick = schhundClick
    end
    object schfarb: TImage
      Left = 180
      Top = 95
      Cursor = 100
      AutoSize = True
      Transparent = True
      OnClick = schfarbClick
    end
    object schschn: TImage
      Left = 180
      Top = 95
      Cursor = 100
      AutoSize = True
      Transparent = True
      OnClick = schschnClick
    end
    object Label7: TLabel
      Left = 372
      Top = 20
      Cursor = 99
      Caption = 'Optionen'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 5875918
      Font.Height = 24
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object Label9: TLabel
      Left = 165
      Top = 50
      Cursor = 99
      Caption = 'Klicke auf die Schalter'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 64
      Font.Height = 16
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      OnMouseDown = FormMouseDown
    end
    object pfl: TImage
      Left = 185
      Top = 73
      AutoSize = True
      Picture = 'PFL'
      Transparent = True
    end
    object schneu: TImage
      Left = 180
      Top = 267
      Cursor = 100
      AutoSize = True
      Transparent = True
      OnClick = schneuClick
    end
    object ok: TPictBtn
      Left = 216
      Top = 313
      Width = 68
      Height = 33
      Cursor = 100
      CaptionLeft = -1000
      CaptionTop = -1000
      ShowAccelChar = True
      Transparency = True
      PictType = pbOne
      DisabledFont = clGray
      CaptionMove = True
      AllowUp = False
      Down = False
      Snap = False
      PictDown = 'OK_DOWN'
      PictUp = 'OK_UP'
      Group = 0
      OnClick = okClick
    end
  end
  object Panel3: TPanel
    Left = 0
    Top = 0
    Width = 350
    Height = 330
    Cursor = 99
    BevelOuter = bvNone
    Visible = False
    object Image3: TImage
      Left = 0
      Top = 0
      Width = 350
      Height = 330
      Cursor = 99
      OnMouseDown = FormMouseDown
    end
    object Label12: TLabel
      Left = 77
      Top = 58
      Width = 196
      Caption = 'Soll diese Liste wirklich gelöscht werden?'
      Font.Charset = DEFAULT_CHARSET
      Font.Color = 8454143
      Font.Height = 24
      Font.Name = 'Arial'
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
      Alignment = taCenter
      WordWrap = True
      OnMouseDown = FormMouseDown
    end
    object ja: TPictBtn
      Left = 97
      Top = 200
      Width = 68
      Height = 33
      Cursor = 100
      CaptionLeft = -1000
      CaptionTop = -1000
      ShowAccelChar = True
      Transparency = True
      PictType = pbOne
      DisabledFont = clGray
      CaptionMove = True
      AllowUp = False
      Down = False
      Snap = False
      PictDown = 'JA_DOWN'
      PictUp = 'JA_UP'
      Group = 0
      OnClick = jaClick
    end
    object nein: TPictBtn
      Left = 185
      Top = 200
      Width = 68
      Height = 33
      Cursor = 100
      CaptionLeft = -1000
      CaptionTop = -1000
      ShowAccelChar = True
      Transparency = True
      PictType = pbOne
      DisabledFont = clGray
      CaptionMove = True
      AllowUp = False
      Down = False
      Snap = False
      PictDown = 'NEIN_DOWN'
      PictUp = 'NEIN_UP'
      Group = 0
      OnClick = neinClick
    end
  end
end
